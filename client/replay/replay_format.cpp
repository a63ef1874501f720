/*
 * Writes and reads the replay format in memory. AppendHeader and AppendRecord add bytes to a
 * buffer through the small little-endian writers, and Parse goes the other way through Cursor:
 * preamble, header body, then the records. A problem in the preamble or header ends Parse with no
 * records, while ReadRecords keeps what came before the damage and reports it in the fault.
 * HeaderBody and ReadHeaderBody must list the same fields in the same order and widths, since
 * nothing in the file names them.
 */
#include "client/replay/replay_format.h"

#include <algorithm>
#include <cstring>

#include "common/protocol/opcodes.h"

namespace skarn::client {

namespace replay {

namespace {

namespace protocol = skarn::protocol;

// Magic (8), version (2), body length (4).
constexpr size_t kPreambleBytes = 14;
// The largest length that the one-byte prefix of a text can hold.
constexpr size_t kMaxTextBytes = 255;

void U8(Bytes& out, uint8_t value) {
    out.push_back(value);
}

// Lowest byte first: 0x0102 written with 2 bytes becomes 02 01. Bits above the given width are
// dropped, so the caller picks a width that fits.
void Unsigned(Bytes& out, uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) {
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
    }
}

// A longer text is cut by bytes to its first 255, without regard to two-byte characters; an empty
// one is a single zero byte.
void Text(Bytes& out, const std::string& text) {
    const size_t length = std::min(text.size(), kMaxTextBytes);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

// Reads fields from a span; once a read runs past the end every later read fails too.
class Cursor {
public:
    // The span is borrowed, not copied, so the data must outlive the cursor.
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Ok() const { return ok_; }
    size_t Offset() const { return offset_; }
    // Comparing with the remaining size avoids an overflow that offset_ + bytes could have;
    // offset_ stays at or below size_, so the subtraction cannot wrap.
    bool Has(size_t bytes) const { return ok_ && size_ - offset_ >= bytes; }

    uint64_t Unsigned(int bytes) {
        // A failed read returns 0 and leaves the offset alone. Callers can therefore read a run of
        // fields and test Ok once at the end.
        if (!Has(static_cast<size_t>(bytes))) {
            ok_ = false;
            return 0;
        }
        uint64_t value = 0;
        for (int k = 0; k < bytes; ++k) {
            value |= static_cast<uint64_t>(data_[offset_ + static_cast<size_t>(k)]) << (8 * k);
        }
        offset_ += static_cast<size_t>(bytes);
        return value;
    }
    uint8_t U8() { return static_cast<uint8_t>(Unsigned(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Unsigned(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Unsigned(4)); }

    std::string Raw(size_t bytes) {
        if (!Has(bytes)) {
            ok_ = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(data_ + offset_), bytes);
        offset_ += bytes;
        return text;
    }
    // If the length byte itself is missing, U8 gives 0, and Raw still fails because ok_ is already
    // false.
    std::string Text() { return Raw(U8()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    bool ok_ = true;
};

Bytes HeaderBody(const Header& header) {
    Bytes body;
    // The version takes a fixed number of bytes without a length: a longer one is cut, a shorter
    // one filled with zeros that ReadHeaderBody strips again.
    std::string version = header.clientVersion.substr(0, kClientVersionBytes);
    version.resize(kClientVersionBytes, '\0');
    body.insert(body.end(), version.begin(), version.end());
    Unsigned(body, static_cast<uint64_t>(header.startTime), 8);
    U8(body, header.channel);
    Text(body, header.channelName);
    for (const std::string& team : header.teamNames) {
        Text(body, team);
    }
    U8(body, header.localIndex);
    for (uint8_t value : {header.build.team, header.build.atk, header.build.def, header.build.spd,
                          header.build.weapon1, header.build.weapon2}) {
        U8(body, value);
    }
    Unsigned(body, header.maxEn, 2);
    body.insert(body.end(), header.weaponSettings.begin(), header.weaponSettings.end());
    Unsigned(body, header.options, 2);
    return body;
}

bool ReadHeaderBody(Cursor& body, Header& header) {
    std::string version = body.Raw(kClientVersionBytes);
    // A version that fills the whole field has no zero; find then returns npos and substr keeps
    // the full text.
    header.clientVersion = version.substr(0, version.find('\0'));
    header.startTime = static_cast<int64_t>(body.Unsigned(8));
    header.channel = body.U8();
    header.channelName = body.Text();
    for (std::string& team : header.teamNames) {
        team = body.Text();
    }
    header.localIndex = body.U8();
    for (uint8_t* value : {&header.build.team, &header.build.atk, &header.build.def, &header.build.spd,
                           &header.build.weapon1, &header.build.weapon2}) {
        *value = body.U8();
    }
    header.maxEn = body.U16();
    for (uint8_t& setting : header.weaponSettings) {
        setting = body.U8();
    }
    header.options = body.U16();
    // The fields are checked after reading because a failed read leaves zeros, which would pass
    // the range tests; Ok has to hold as well. A refused header may be partly filled.
    return body.Ok() && header.channel < protocol::kChannels && header.localIndex < protocol::kParticipants;
}

// The records after the header, up to the first one that is damaged.
void ReadRecords(const uint8_t* data, size_t size, ParsedReplay& replay) {
    // Starts where Parse left goodBytes, right behind the header body. Inside the loop goodBytes
    // moves on only after a whole record is accepted, so it ends at the first damaged byte
    // position.
    size_t offset = replay.goodBytes;
    uint32_t previous = 0;
    while (offset < size) {
        Cursor head(data + offset, size - offset);
        const uint32_t time = head.U32();
        const uint8_t direction = head.U8();
        const uint32_t length = head.U32();
        if (!head.Ok()) {
            replay.fault = Fault::kTruncated;
            return;
        }
        // Tested before the remaining size, so a nonsensical length counts as a bad record and not
        // as a file cut short.
        if (direction > static_cast<uint8_t>(Direction::kSent) || length == 0 || length > kMaxMessageBytes ||
            time > kMaxRecordTime) {
            replay.fault = Fault::kBadRecord;
            return;
        }
        // The head was read in full, so at least kRecordHeadBytes remain and the subtraction
        // cannot wrap. With 20 bytes left, a message may have up to 11.
        if (size - offset - kRecordHeadBytes < length) {
            replay.fault = Fault::kTruncated;
            return;
        }
        // Equal times are fine, as several messages can fall in the same millisecond.
        if (time < previous) {
            replay.fault = Fault::kOutOfOrder;
            return;
        }
        const uint8_t* message = data + offset + kRecordHeadBytes;
        replay.records.push_back({time, static_cast<Direction>(direction), Bytes(message, message + length)});
        previous = time;
        offset += kRecordHeadBytes + length;
        replay.goodBytes = offset;
    }
}

}  // namespace

void AppendHeader(const Header& header, Bytes& out) {
    out.insert(out.end(), kMagic.begin(), kMagic.end());
    Unsigned(out, kFormatVersion, 2);
    // Built separately because its length has to be written ahead of it.
    const Bytes body = HeaderBody(header);
    Unsigned(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
}

// Nothing is checked here: an empty or oversized message, or a time below the previous record's,
// is written as given, and Parse will stop at it.
void AppendRecord(const Record& record, Bytes& out) {
    Unsigned(out, record.time, 4);
    U8(out, static_cast<uint8_t>(record.direction));
    Unsigned(out, record.message.size(), 4);
    out.insert(out.end(), record.message.begin(), record.message.end());
}

ParsedReplay Parse(const uint8_t* data, size_t size) {
    ParsedReplay replay;
    // The size test comes first, so an empty file is turned away before its data pointer is used.
    if (size < kMagic.size() || std::memcmp(data, kMagic.data(), kMagic.size()) != 0) {
        replay.fault = Fault::kNotReplay;
        return replay;
    }
    Cursor preamble(data + kMagic.size(), size - kMagic.size());
    replay.version = preamble.U16();
    const uint32_t bodyBytes = preamble.U32();
    if (!preamble.Ok()) {
        replay.fault = Fault::kNotReplay;
        return replay;
    }
    // The version is judged before the body is touched, since another version's layout is not
    // known here. It stays in the result for the fault text.
    if (replay.version != kFormatVersion) {
        replay.fault = Fault::kWrongVersion;
        return replay;
    }
    // A later version of this format may add fields at the end of the body.
    Cursor body(data + kPreambleBytes, std::min<size_t>(bodyBytes, size - kPreambleBytes));
    if (size - kPreambleBytes < bodyBytes || !ReadHeaderBody(body, replay.header)) {
        replay.fault = Fault::kNotReplay;
        return replay;
    }
    // The declared length decides where the records begin, not where ReadHeaderBody stopped, so
    // extra bytes at the end of the body are skipped.
    replay.goodBytes = kPreambleBytes + bodyBytes;
    ReadRecords(data, size, replay);
    return replay;
}

}  // namespace replay

}  // namespace skarn::client
