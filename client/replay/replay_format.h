#pragma once

// The replay file: a header that says which battle it is, then one record per battle message the
// client received or sent, in the order they happened. Everything is little-endian; texts are
// Shift-JIS bytes with a one-byte length. docs/replay-format.md describes the layout for other readers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skarn::client {

namespace replay {

using Bytes = std::vector<uint8_t>;

inline constexpr std::array<uint8_t, 8> kMagic = {'S', 'K', 'R', 'P', 'L', 'A', 'Y', 0x1A};
inline constexpr uint16_t kFormatVersion = 1;
inline constexpr size_t kClientVersionBytes = 8;
inline constexpr int kTeams = 4;
inline constexpr int kWeaponSettings = 8;
// Options of a channel this client did not create: the server does not tell them.
inline constexpr uint16_t kOptionsUnknown = 0xFFFF;
// No battle message comes near this; a larger length is a damaged record.
inline constexpr uint32_t kMaxMessageBytes = 1 << 20;
// A battle longer than a day is a damaged file: playing to its end would step the model for ever.
inline constexpr uint32_t kMaxRecordTime = 24u * 60 * 60 * 1000;
// Time (4), direction (1), length (4).
inline constexpr size_t kRecordHeadBytes = 9;

enum class Direction : uint8_t { kReceived = 0, kSent = 1 };

// The local participant's choices on entering the channel.
struct Build {
    uint8_t team = 0;
    uint8_t atk = 0;
    uint8_t def = 0;
    uint8_t spd = 0;
    uint8_t weapon1 = 0;
    uint8_t weapon2 = 0;
    bool operator==(const Build&) const = default;
};

struct Header {
    std::string clientVersion;
    int64_t startTime = 0;  // seconds since 1970, UTC
    uint8_t channel = 0;    // 0..5; players see it as CH1..CH6
    std::string channelName;
    std::array<std::string, kTeams> teamNames;
    uint8_t localIndex = 0;
    Build build;
    uint16_t maxEn = 0;
    std::array<uint8_t, kWeaponSettings> weaponSettings{};
    uint16_t options = kOptionsUnknown;
    bool operator==(const Header&) const = default;
};

struct Record {
    uint32_t time = 0;  // milliseconds since the battle start
    Direction direction = Direction::kReceived;
    Bytes message;
    bool operator==(const Record&) const = default;
};

// What is wrong with a file; the records before a damaged one still play.
enum class Fault {
    kNone,
    kUnreadable,    // the file could not be opened or read
    kNotReplay,     // no magic, or a header cut short or naming no channel or participant
    kWrongVersion,  // a format this client does not read
    kTruncated,     // the last record is cut short
    kOutOfOrder,    // a record's time is before its predecessor's
    kBadRecord,     // a direction, length or time that no record has
};

// Refused files have no records to play.
constexpr bool Refused(Fault fault) {
    return fault == Fault::kUnreadable || fault == Fault::kNotReplay || fault == Fault::kWrongVersion;
}

void AppendHeader(const Header& header, Bytes& out);
void AppendRecord(const Record& record, Bytes& out);

struct ParsedReplay {
    Header header;
    std::vector<Record> records;  // every good record before the first damaged one
    Fault fault = Fault::kNone;
    uint16_t version = 0;  // the file's format version, when it has the magic
    size_t goodBytes = 0;  // header and good records
};

ParsedReplay Parse(const uint8_t* data, size_t size);

// The battle's length: the time of its last record.
inline uint32_t Length(const ParsedReplay& replay) {
    return replay.records.empty() ? 0 : replay.records.back().time;
}

}  // namespace replay

}  // namespace skarn::client
