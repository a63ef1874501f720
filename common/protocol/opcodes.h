#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace skarn::protocol {

using ByteSpan = std::span<const uint8_t>;

// The direction a message travels; a receiver frames with the table of the direction it receives.
enum class Direction {
    kToServer,  // client to server, framed by the server
    kToClient,  // server to client, framed by the client
};

// The last byte of every message: the complement of its opcode.
constexpr uint8_t Trailer(uint8_t op) {
    return static_cast<uint8_t>(op ^ 0xFF);
}

// Bytes per receive call; a longer message can never arrive, so it is also the longest one framed.
inline constexpr size_t kServerReceiveSize = 2048;
inline constexpr size_t kClientReceiveSize = 4096;
constexpr size_t ReceiveSize(Direction direction) {
    return direction == Direction::kToServer ? kServerReceiveSize : kClientReceiveSize;
}

// Length of the message that begins at head[0], from the length table of the direction (derived from
// the message declarations). Unknown opcodes have length 1. Empty when head is too short to hold the length
// field of a variable message.
std::optional<size_t> MessageLength(Direction direction, ByteSpan head);

// Text field sizes, terminator included.
inline constexpr size_t kNameField = 19;
inline constexpr size_t kPasswordField = 9;
inline constexpr size_t kVersionField = 7;
inline constexpr size_t kMaxNameBytes = kNameField - 1;
inline constexpr size_t kMaxPasswordBytes = kPasswordField - 1;

// The program version a client must send at login.
inline constexpr char kProgramVersion[] = "0.357c";

inline constexpr uint16_t kServerPort = 24500;

// Index ranges.
inline constexpr int kLobbyPositions = 120;
inline constexpr int kChannels = 6;
inline constexpr int kTeams = 4;
inline constexpr int kPlacesPerTeam = 5;
inline constexpr int kParticipants = kTeams * kPlacesPerTeam;  // 0..19
inline constexpr int kBasesOwner = 20;                         // participant index of a channel's bases
inline constexpr int kUnitsPerParticipant = 60;
inline constexpr int kFirstFleet = 0;
inline constexpr int kFleets = 20;  // 0..19, fleet 0 is the flagship
inline constexpr int kFirstSearcher = 20;
inline constexpr int kSearchers = 20;  // 20..39
inline constexpr int kFirstMissile = 40;
inline constexpr int kMissiles = 20;  // 40..59
inline constexpr int kBases = kTeams;
inline constexpr int kWeaponTypes = 8;  // 0..7, six of them real weapons
inline constexpr int kChannelWeaponSettings = 8;
inline constexpr int kMaxSnapshotRecords = kUnitsPerParticipant;
inline constexpr int kChatToEverybody = 4;
inline constexpr size_t kMaxPlayerChatBytes = 8190;  // the longest chat text a player may send
inline constexpr int kChatLineServerMessage = 5;
inline constexpr uint16_t kChannelHasBases = 1;  // CreateChannel options bit
inline constexpr int kFieldWidth = 3200;
inline constexpr int kFieldHeight = 6080;

namespace weapon {
inline constexpr int kBeam = 0;
inline constexpr int kRailgun = 1;
inline constexpr int kMissile = 2;
inline constexpr int kBomb = 3;
inline constexpr int kEcm = 4;
inline constexpr int kSupply = 5;
inline constexpr uint8_t kNoDamage = 255;  // an Attack weapon type that does no damage
// How far the client's weapons reach in field units: it fires a beam or railgun when the target is
// within range, and its ECM hits what lies within the ECM radius.
inline constexpr int kBeamRange = 190;
inline constexpr int kRailgunRange = 320;
inline constexpr int kEcmRadius = 160;

// The reach of a weapon fired from the fleet itself; 0 for those launched as units or without a reach.
constexpr int FleetReach(int weaponType) {
    switch (weaponType) {
        case kBeam:
            return kBeamRange;
        case kRailgun:
            return kRailgunRange;
        case kEcm:
            return kEcmRadius;
        default:
            return 0;
    }
}
}  // namespace weapon

namespace effect {
inline constexpr uint8_t kBeam = 'l';
inline constexpr uint8_t kRailgun = 'r';
inline constexpr uint8_t kMissile = 'm';
inline constexpr uint8_t kBomb = 'b';
inline constexpr uint8_t kEcm = 'e';
inline constexpr uint8_t kSupply = 'p';
}  // namespace effect

namespace login_result {
inline constexpr uint8_t kAccepted = 0;
inline constexpr uint8_t kServerFull = 1;
inline constexpr uint8_t kVersionDiffers = 2;
}  // namespace login_result

}  // namespace skarn::protocol
