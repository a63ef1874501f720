/*
 * Turns each message struct into its bytes and back. AppendTo hands the opcode and the fields, in
 * wire order, to a wire::Writer on the caller's buffer and ends with Finish; Read takes one whole
 * message, compares its size with the layout and picks the fields out by absolute offset, byte 0
 * being the opcode. The two must agree on order and widths, so a field added to one has to be
 * added to the other and to the length constant. Read tests neither the opcode nor the index
 * ranges: the type is chosen before it, and IndicesInRange comes after.
 */
#include "common/protocol/messages.h"

#include <algorithm>

#include "common/protocol/wire_io.h"
#include "common/text/text.h"

namespace skarn::protocol {

using wire::Reader;
using wire::Writer;

namespace {

// Channel name and the four team names, as ChannelInfo, CreateChannel and EnterAccepted carry them.
void WriteNames(Writer& writer, const std::string& name, const TeamNames& teams) {
    // A text field takes kNameField bytes however short the name is, which keeps the names after
    // it at fixed offsets.
    writer.TextField(name, kNameField);
    for (const std::string& team : teams) {
        writer.TextField(team, kNameField);
    }
}

// Byte 0 is the opcode and byte 1 the channel or participant. A message that uses ReadNames must
// keep exactly one byte between its opcode and its names.
constexpr size_t kNamesOffset = 2;
// One slot for the channel name and one for each team. With name fields of 19 bytes and four teams
// that is 19 * 5 = 95 bytes, so the next field starts at 2 + 95 = 97.
constexpr size_t kNamesSize = kNameField * (1 + kTeams);

// The channel name holds the first slot, hence team + 1: team 0 is read at 2 + 19 = 21 and team 3
// at 2 + 19 * 4 = 78. The callers compare the message size with the layout before they call this.
void ReadNames(const Reader& reader, std::string& name, TeamNames& teams) {
    name = reader.Text(kNamesOffset, kNameField);
    for (int team = 0; team < kTeams; ++team) {
        teams[team] = reader.Text(kNamesOffset + kNameField * (team + 1), kNameField);
    }
}

void WriteSettings(Writer& writer, const WeaponSettings& settings) {
    for (uint8_t setting : settings) {
        writer.U8(setting);
    }
}

// The offset is a parameter because the password in CreateChannel pushes the settings further back
// than in EnterAccepted. Each setting is one byte, in the array order WriteSettings uses.
WeaponSettings ReadSettings(const Reader& reader, size_t offset) {
    WeaponSettings settings{};
    for (int i = 0; i < kChannelWeaponSettings; ++i) {
        settings[i] = reader.U8(offset + i);
    }
    return settings;
}

// Messages of opcode, owner, unit and count: UnitCount and UnitCreated.
void WriteOwnerUnitCount(Bytes& out, uint8_t op, uint8_t owner, uint8_t unit, uint16_t count) {
    // Only the opcode differs between the two messages. Their Read methods rely on this order:
    // owner at 1, unit at 2, count at 3 and 4.
    Writer writer(out, op);
    writer.U8(owner);
    writer.U8(unit);
    writer.U16(count);
    writer.Finish();
}

// Cuts to 0xFFFE bytes so that the text plus its terminator, at most 65535, still fits the 16-bit
// length. The result is a view, so the text must outlive it; both callers pass a member of the
// message being written.
std::string_view ChatText(const std::string& text) {
    return CText::Cut(text, kMaxChatTextBytes);
}

}  // namespace

void Login::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kLogin);
    writer.TextField(name, kNameField);
    writer.TextField(version, kVersionField);
    writer.Finish();
}

std::optional<Login> Login::Read(ByteSpan message) {
    // The size is compared before anything is read, because the offsets below are fixed and hold
    // only for a message of exactly this length. The other fixed-length messages do the same.
    if (message.size() != length::kLogin) {
        return std::nullopt;
    }
    const Reader reader(message);
    // The version follows the name field, at 1 + 19 = 20. The braces fill the members by position,
    // so the order here must match the declaration of the struct.
    return Login{reader.Text(1, kNameField), reader.Text(1 + kNameField, kVersionField)};
}

void CreateChannel::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kCreateChannel);
    writer.U8(channel);
    WriteNames(writer, name, teams);
    writer.TextField(password, kPasswordField);
    writer.U16(maxEn);
    WriteSettings(writer, weaponSettings);
    writer.U16(options);
    writer.Finish();
}

std::optional<CreateChannel> CreateChannel::Read(ByteSpan message) {
    if (message.size() != length::kCreateChannel) {
        return std::nullopt;
    }
    const Reader reader(message);
    CreateChannel result;
    result.channel = reader.U8(1);
    ReadNames(reader, result.name, result.teams);
    // Each offset builds on the one before, so a changed field size moves the later ones along:
    // the password is at 97, maxEn at 97 + kPasswordField, the settings two bytes further, and
    // options after one byte for each setting.
    constexpr size_t kPasswordOffset = kNamesOffset + kNamesSize;
    constexpr size_t kMaxEnOffset = kPasswordOffset + kPasswordField;
    result.password = reader.Text(kPasswordOffset, kPasswordField);
    result.maxEn = reader.U16(kMaxEnOffset);
    result.weaponSettings = ReadSettings(reader, kMaxEnOffset + 2);
    result.options = reader.U16(kMaxEnOffset + 2 + kChannelWeaponSettings);
    return result;
}

void DeleteChannel::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kDeleteChannel);
    writer.U8(channel);
    writer.Finish();
}

std::optional<DeleteChannel> DeleteChannel::Read(ByteSpan message) {
    if (message.size() != length::kDeleteChannel) {
        return std::nullopt;
    }
    return DeleteChannel{Reader(message).U8(1)};
}

void EnterChannel::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kEnterChannel);
    writer.U8(channel);
    writer.U8(team);
    writer.U8(atk);
    writer.U8(def);
    writer.U8(spd);
    writer.U8(weapon1);
    writer.U8(weapon2);
    writer.TextField(password, kPasswordField);
    writer.Finish();
}

std::optional<EnterChannel> EnterChannel::Read(ByteSpan message) {
    if (message.size() != length::kEnterChannel) {
        return std::nullopt;
    }
    const Reader reader(message);
    // Seven single bytes follow the opcode, so the password starts at 1 + 7 = 8.
    return EnterChannel{reader.U8(1), reader.U8(2), reader.U8(3), reader.U8(4),
                        reader.U8(5), reader.U8(6), reader.U8(7), reader.Text(8, kPasswordField)};
}

void LeaveChannel::AppendTo(Bytes& out) const {
    // With no fields the message is just the opcode and the trailer, 2 bytes. KeepAlive is built
    // the same way.
    Writer(out, opcode::kLeaveChannel).Finish();
}

std::optional<LeaveChannel> LeaveChannel::Read(ByteSpan message) {
    if (message.size() != length::kLeaveChannel) {
        return std::nullopt;
    }
    return LeaveChannel{};
}

void Chat::AppendTo(Bytes& out) const {
    const std::string_view kept = ChatText(text);
    Writer writer(out, opcode::kChat);
    writer.U8(addressee);
    // The length counts the terminator: a text of 2 bytes is announced as 3. It is taken from the
    // cut text, not from the member, so it agrees with the bytes that follow.
    writer.U16(static_cast<uint16_t>(kept.size() + 1));
    writer.TerminatedText(kept);
    writer.Finish();
}

std::optional<Chat> Chat::Read(ByteSpan message) {
    // The size is tested twice. This first test makes sure the length field is there to be read;
    // the second demands exactly the fixed part plus the declared length, so a message with bytes
    // left over is refused as well as a short one.
    if (message.size() < length::kChatFixed) {
        return std::nullopt;
    }
    const Reader reader(message);
    const size_t declared = reader.U16(length::kChatLengthOffset);
    if (message.size() != length::kChatFixed + declared) {
        return std::nullopt;
    }
    // The text starts at 4, after the opcode, the addressee and the two length bytes.
    return Chat{reader.U8(1), reader.Text(4, declared)};
}

void Attack::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kAttack);
    writer.U8(weaponType);
    writer.U8(attackingUnit);
    writer.U8(targetOwner);
    writer.U8(targetUnit);
    writer.Finish();
}

std::optional<Attack> Attack::Read(ByteSpan message) {
    if (message.size() != length::kAttack) {
        return std::nullopt;
    }
    const Reader reader(message);
    return Attack{reader.U8(1), reader.U8(2), reader.U8(3), reader.U8(4)};
}

void SupplyRequest::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kSupplyRequest);
    writer.U8(supplyingUnit);
    writer.U8(targetParticipant);
    writer.U8(targetUnit);
    writer.Finish();
}

std::optional<SupplyRequest> SupplyRequest::Read(ByteSpan message) {
    if (message.size() != length::kSupplyRequest) {
        return std::nullopt;
    }
    const Reader reader(message);
    return SupplyRequest{reader.U8(1), reader.U8(2), reader.U8(3)};
}

void CreateUnit::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kCreateUnit);
    writer.U8(sourceUnit);
    writer.U8(newUnit);
    writer.U16(count);
    writer.Finish();
}

std::optional<CreateUnit> CreateUnit::Read(ByteSpan message) {
    if (message.size() != length::kCreateUnit) {
        return std::nullopt;
    }
    const Reader reader(message);
    // The count takes bytes 3 and 4, which with the trailer makes a message of 6 bytes.
    return CreateUnit{reader.U8(1), reader.U8(2), reader.U16(3)};
}

void KeepAlive::AppendTo(Bytes& out) const {
    Writer(out, opcode::kKeepAlive).Finish();
}

std::optional<KeepAlive> KeepAlive::Read(ByteSpan message) {
    if (message.size() != length::kKeepAlive) {
        return std::nullopt;
    }
    return KeepAlive{};
}

void UnitSnapshot::AppendTo(Bytes& out) const {
    // Records past kMaxSnapshotRecords are left out, and the caller is not told. The count byte
    // and the loop both use this number, so the receiver finds as many records as were announced.
    // The cast gives std::min two arguments of one type.
    const size_t count = std::min(records.size(), static_cast<size_t>(kMaxSnapshotRecords));
    Writer writer(out, opcode::kUnitSnapshot);
    writer.U8(participant);
    writer.U8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const SnapshotRecord& record = records[i];
        // A record is 1 + 6 * 2 + 1 = 14 bytes. Read steps by length::kSnapshotRecord, so a field
        // added here changes that constant and the offsets there.
        writer.U8(record.unit);
        writer.U16(record.count);
        writer.U16(record.x);
        writer.U16(record.y);
        writer.U16(record.heading);
        writer.U16(record.destinationX);
        writer.U16(record.destinationY);
        writer.I8(record.speedFactor);
    }
    writer.Finish();
}

std::optional<UnitSnapshot> UnitSnapshot::Read(ByteSpan message) {
    if (message.size() < length::kUnitSnapshotFixed) {
        return std::nullopt;
    }
    const Reader reader(message);
    const size_t count = reader.U8(length::kUnitSnapshotCountOffset);
    // The count decides the one size accepted: 2 records need 28 bytes beyond the fixed part. A
    // count above kMaxSnapshotRecords can pass here; IndicesInRange turns it down.
    if (message.size() != length::kUnitSnapshotFixed + length::kSnapshotRecord * count) {
        return std::nullopt;
    }
    UnitSnapshot result;
    result.participant = reader.U8(1);
    // The count comes from one byte and already agrees with the message size, so this reserves at
    // most 255 records.
    result.records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Records begin after the opcode, participant and count: record 0 at 3, record 1 at 17,
        // record 2 at 31.
        const size_t at = 3 + length::kSnapshotRecord * i;
        result.records.push_back(SnapshotRecord{reader.U8(at), reader.U16(at + 1), reader.U16(at + 3),
                                                reader.U16(at + 5), reader.U16(at + 7), reader.U16(at + 9),
                                                reader.U16(at + 11), reader.I8(at + 13)});
    }
    return result;
}

void Course::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kCourse);
    writer.U8(owner);
    writer.U8(unit);
    writer.U16(x);
    writer.U16(y);
    writer.U16(heading);
    writer.U16(destinationX);
    writer.U16(destinationY);
    writer.I8(speedFactor);
    writer.Finish();
}

std::optional<Course> Course::Read(ByteSpan message) {
    if (message.size() != length::kCourse) {
        return std::nullopt;
    }
    const Reader reader(message);
    // Five 16-bit values start at 3, which puts speedFactor at 3 + 5 * 2 = 13. It is read with I8,
    // as it was written, to keep its sign.
    return Course{reader.U8(1),  reader.U8(2),  reader.U16(3),  reader.U16(5),
                  reader.U16(7), reader.U16(9), reader.U16(11), reader.I8(13)};
}

void Effect::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kEffect);
    writer.U8(kind);
    writer.U8(owner);
    writer.U8(unit);
    writer.U8(otherOwner);
    writer.U8(otherUnit);
    writer.Finish();
}

std::optional<Effect> Effect::Read(ByteSpan message) {
    if (message.size() != length::kEffect) {
        return std::nullopt;
    }
    const Reader reader(message);
    // The kind comes first, so the two owner and unit pairs sit at 2, 3 and 4, 5.
    return Effect{reader.U8(1), reader.U8(2), reader.U8(3), reader.U8(4), reader.U8(5)};
}

void LoginResult::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kLoginResult);
    writer.U8(result);
    writer.Finish();
}

std::optional<LoginResult> LoginResult::Read(ByteSpan message) {
    if (message.size() != length::kLoginResult) {
        return std::nullopt;
    }
    return LoginResult{Reader(message).U8(1)};
}

void ChannelInfo::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kChannelInfo);
    writer.U8(channel);
    WriteNames(writer, name, teams);
    writer.Finish();
}

std::optional<ChannelInfo> ChannelInfo::Read(ByteSpan message) {
    if (message.size() != length::kChannelInfo) {
        return std::nullopt;
    }
    const Reader reader(message);
    // Filled member by member rather than in braces, because ReadNames stores the names through
    // references.
    ChannelInfo result;
    result.channel = reader.U8(1);
    ReadNames(reader, result.name, result.teams);
    return result;
}

void ChannelDeleted::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kChannelDeleted);
    writer.U8(channel);
    writer.Finish();
}

std::optional<ChannelDeleted> ChannelDeleted::Read(ByteSpan message) {
    if (message.size() != length::kChannelDeleted) {
        return std::nullopt;
    }
    return ChannelDeleted{Reader(message).U8(1)};
}

void MemberInfo::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kMemberInfo);
    writer.U8(index);
    writer.TextField(name, kNameField);
    writer.U8(atk);
    writer.U8(def);
    writer.U8(spd);
    writer.U8(weapon1);
    writer.U8(weapon2);
    writer.Finish();
}

std::optional<MemberInfo> MemberInfo::Read(ByteSpan message) {
    if (message.size() != length::kMemberInfo) {
        return std::nullopt;
    }
    const Reader reader(message);
    // The name field covers bytes 2 to 20, so atk is at 2 + 19 = 21. These offsets are plain
    // numbers: a change to kNameField does not move them, and they must be changed with it.
    return MemberInfo{
        reader.U8(1), reader.Text(2, kNameField), reader.U8(21), reader.U8(22), reader.U8(23), reader.U8(24),
        reader.U8(25)};
}

void MemberLeft::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kMemberLeft);
    writer.U8(index);
    writer.Finish();
}

std::optional<MemberLeft> MemberLeft::Read(ByteSpan message) {
    if (message.size() != length::kMemberLeft) {
        return std::nullopt;
    }
    return MemberLeft{Reader(message).U8(1)};
}

void EnterAccepted::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kEnterAccepted);
    writer.U8(participant);
    WriteNames(writer, channelName, teams);
    writer.U16(maxEn);
    WriteSettings(writer, weaponSettings);
    writer.Finish();
}

std::optional<EnterAccepted> EnterAccepted::Read(ByteSpan message) {
    if (message.size() != length::kEnterAccepted) {
        return std::nullopt;
    }
    const Reader reader(message);
    EnterAccepted result;
    result.participant = reader.U8(1);
    ReadNames(reader, result.channelName, result.teams);
    // Without a password, maxEn directly follows the names, at 2 + 95 = 97, and the settings start
    // at 99.
    constexpr size_t kMaxEnOffset = kNamesOffset + kNamesSize;
    result.maxEn = reader.U16(kMaxEnOffset);
    result.weaponSettings = ReadSettings(reader, kMaxEnOffset + 2);
    return result;
}

void LobbyCounts::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kLobbyCounts);
    writer.U8(lobby);
    // All teams of one channel go out before the next channel begins; the offset in Read depends
    // on this nesting.
    for (const auto& channel : teams) {
        for (uint8_t members : channel) {
            writer.U8(members);
        }
    }
    writer.Finish();
}

std::optional<LobbyCounts> LobbyCounts::Read(ByteSpan message) {
    if (message.size() != length::kLobbyCounts) {
        return std::nullopt;
    }
    const Reader reader(message);
    LobbyCounts result;
    result.lobby = reader.U8(1);
    for (int channel = 0; channel < kChannels; ++channel) {
        for (int team = 0; team < kTeams; ++team) {
            // With four teams, channel 1 team 2 is read at 2 + 4 * 1 + 2 = 8.
            result.teams[channel][team] = reader.U8(2 + kTeams * channel + team);
        }
    }
    return result;
}

void ChatLine::AppendTo(Bytes& out) const {
    const std::string_view kept = ChatText(text);
    Writer writer(out, opcode::kChatLine);
    writer.U8(sender);
    writer.U8(kind);
    writer.TextField(name, kNameField);
    writer.U16(static_cast<uint16_t>(kept.size() + 1));
    writer.TerminatedText(kept);
    writer.Finish();
}

std::optional<ChatLine> ChatLine::Read(ByteSpan message) {
    // Checked in two steps like Chat: the fixed part first, so that the length can be read, then
    // the exact total.
    if (message.size() < length::kChatLineFixed) {
        return std::nullopt;
    }
    const Reader reader(message);
    const size_t declared = reader.U16(length::kChatLineLengthOffset);
    if (message.size() != length::kChatLineFixed + declared) {
        return std::nullopt;
    }
    // The name starts at 3 and takes 19 bytes, the length is at 22 and 23, and the text starts at
    // 24. Like the offsets in MemberInfo, 24 has to follow any change to kNameField.
    return ChatLine{reader.U8(1), reader.U8(2), reader.Text(3, kNameField), reader.Text(24, declared)};
}

void UnitCount::AppendTo(Bytes& out) const {
    WriteOwnerUnitCount(out, opcode::kUnitCount, owner, unit, count);
}

std::optional<UnitCount> UnitCount::Read(ByteSpan message) {
    if (message.size() != length::kUnitCount) {
        return std::nullopt;
    }
    const Reader reader(message);
    return UnitCount{reader.U8(1), reader.U8(2), reader.U16(3)};
}

void UnitCreated::AppendTo(Bytes& out) const {
    WriteOwnerUnitCount(out, opcode::kUnitCreated, owner, unit, count);
}

std::optional<UnitCreated> UnitCreated::Read(ByteSpan message) {
    if (message.size() != length::kUnitCreated) {
        return std::nullopt;
    }
    const Reader reader(message);
    return UnitCreated{reader.U8(1), reader.U8(2), reader.U16(3)};
}

void SupplyGrant::AppendTo(Bytes& out) const {
    Writer writer(out, opcode::kSupplyGrant);
    writer.U8(participant);
    writer.U8(unit);
    writer.U16(en);
    writer.U8(ammunition1);
    writer.U8(ammunition2);
    writer.Finish();
}

std::optional<SupplyGrant> SupplyGrant::Read(ByteSpan message) {
    if (message.size() != length::kSupplyGrant) {
        return std::nullopt;
    }
    const Reader reader(message);
    // The 16-bit en fills bytes 3 and 4, so the two ammunition bytes are at 5 and 6.
    return SupplyGrant{reader.U8(1), reader.U8(2), reader.U16(3), reader.U8(5), reader.U8(6)};
}

}  // namespace skarn::protocol
