#pragma once

// The kinds of field a message declaration is made of. Each kind knows its bytes on the wire
// (Write, Read, kSize) and the ranges of the indexes it holds (InRange); a message lists its fields
// in wire order and everything else is derived from that list (codec.h).
//
// A field that is a plain member pointer is an integer, or an array of integers, written as stored.
// The last field of a message may be variable: it adds kBytesPerCount bytes for each unit of the
// count it writes first (kCountBytes wide).

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/protocol/index_checks.h"
#include "common/protocol/wire_io.h"
#include "common/text/text.h"

namespace skarn::protocol {

// The longest text a Chat or ChatLine can declare (L counts the terminator in 16 bits).
inline constexpr size_t kMaxChatTextBytes = 0xFFFF - 1;
static_assert(kMaxPlayerChatBytes <= kMaxChatTextBytes);

namespace field {

template <typename T>
constexpr size_t WireSize() {
    if constexpr (std::is_integral_v<T>) {
        return sizeof(T);
    } else {
        return std::tuple_size_v<T> * WireSize<typename T::value_type>();
    }
}

// An integer or array of integers, stored as it travels.
template <typename M, typename T>
struct Value {
    T M::*member;
    static constexpr size_t kSize = WireSize<T>();
    static constexpr bool kVariable = false;
    void Write(wire::Writer& writer, const M& message) const { writer.Put(message.*member); }
    void Read(wire::Reader& reader, M& message) const { reader.Get(message.*member); }
    bool InRange(const M&) const { return true; }
};

// One byte that names an index of the given range.
template <typename M>
struct Index {
    uint8_t M::*member;
    Range range;
    static constexpr size_t kSize = 1;
    static constexpr bool kVariable = false;
    void Write(wire::Writer& writer, const M& message) const { writer.Put(message.*member); }
    void Read(wire::Reader& reader, M& message) const { reader.Get(message.*member); }
    bool InRange(const M& message) const { return protocol::InRange(range, message.*member); }
};

// Two bytes, owner then unit: a participant's unit 0..59 or base 0..3 of owner 20.
template <typename M>
struct OwnedUnit {
    uint8_t M::*owner;
    uint8_t M::*unit;
    static constexpr size_t kSize = 2;
    static constexpr bool kVariable = false;
    void Write(wire::Writer& writer, const M& message) const {
        writer.Put(message.*owner);
        writer.Put(message.*unit);
    }
    void Read(wire::Reader& reader, M& message) const {
        reader.Get(message.*owner);
        reader.Get(message.*unit);
    }
    bool InRange(const M& message) const { return IsUnitIndex(message.*owner, message.*unit); }
};

// One text field, or as many as an array of them holds.
template <typename T>
constexpr size_t TextCount() {
    if constexpr (std::is_same_v<T, std::string>) {
        return 1;
    } else {
        return std::tuple_size_v<T>;
    }
}

// A fixed text field of Size bytes, terminator included; or an array of them in a row.
template <typename M, typename T, size_t Size>
struct Text {
    T M::*member;
    static constexpr bool kSingle = std::is_same_v<T, std::string>;
    static constexpr size_t kSize = Size * TextCount<T>();
    static constexpr bool kVariable = false;
    void Write(wire::Writer& writer, const M& message) const {
        if constexpr (kSingle) {
            writer.TextField(message.*member, Size);
        } else {
            for (const std::string& text : message.*member) {
                writer.TextField(text, Size);
            }
        }
    }
    void Read(wire::Reader& reader, M& message) const {
        if constexpr (kSingle) {
            message.*member = reader.Text(Size);
        } else {
            for (std::string& text : message.*member) {
                text = reader.Text(Size);
            }
        }
    }
    bool InRange(const M&) const { return true; }
};

template <size_t Size, typename M, typename T>
constexpr Text<M, T, Size> TextField(T M::*member) {
    return {member};
}

// The variable text of the chat messages: its length L (terminator included, 16 bits), then L bytes.
template <typename M>
struct CountedText {
    std::string M::*member;
    static constexpr size_t kSize = 2;
    static constexpr bool kVariable = true;
    static constexpr size_t kCountBytes = 2;
    static constexpr size_t kBytesPerCount = 1;
    void Write(wire::Writer& writer, const M& message) const {
        const std::string_view kept = CText::Cut(message.*member, kMaxChatTextBytes);
        writer.Put(static_cast<uint16_t>(kept.size() + 1));
        writer.TerminatedText(kept);
    }
    void Read(wire::Reader& reader, M& message) const {
        uint16_t declared = 0;
        reader.Get(declared);
        message.*member = reader.Text(declared);
    }
    bool InRange(const M&) const { return true; }
};

// A count n (one byte) and n records, each declared as a message body of its own. At most maxCount
// are written, and a message naming more is out of range.
template <typename M, typename Record>
struct Records {
    std::vector<Record> M::*member;
    size_t maxCount;
    static constexpr size_t kSize = 1;
    static constexpr bool kVariable = true;
    static constexpr size_t kCountBytes = 1;
    static constexpr size_t kBytesPerCount =
        std::apply([](const auto&... fields) { return (std::remove_cvref_t<decltype(fields)>::kSize + ...); },
                   Record::Fields());
    void Write(wire::Writer& writer, const M& message) const {
        const std::vector<Record>& records = message.*member;
        const size_t count = std::min(records.size(), maxCount);
        writer.Put(static_cast<uint8_t>(count));
        for (size_t i = 0; i < count; ++i) {
            std::apply([&](const auto&... fields) { (fields.Write(writer, records[i]), ...); },
                       Record::Fields());
        }
    }
    void Read(wire::Reader& reader, M& message) const {
        uint8_t count = 0;
        reader.Get(count);
        std::vector<Record>& records = message.*member;
        records.assign(count, Record{});
        for (Record& record : records) {
            std::apply([&](const auto&... fields) { (fields.Read(reader, record), ...); }, Record::Fields());
        }
    }
    // Only the count: a receiver may use the good records of a list, so each record's own indexes are
    // left to the handler (IndicesInRange of the record).
    bool InRange(const M& message) const { return (message.*member).size() <= maxCount; }
};

// Deduction from the member pointers, for compilers without deduction for aggregates.
template <typename M>
Index(uint8_t M::*, Range) -> Index<M>;
template <typename M>
OwnedUnit(uint8_t M::*, uint8_t M::*) -> OwnedUnit<M>;
template <typename M>
CountedText(std::string M::*) -> CountedText<M>;
template <typename M, typename Record>
Records(std::vector<Record> M::*, size_t) -> Records<M, Record>;

// A plain member pointer in a field list is a Value.
template <typename M, typename T>
constexpr Value<M, T> AsField(T M::*member) {
    return {member};
}
template <typename Field>
constexpr Field AsField(Field field) {
    return field;
}

}  // namespace field

// A message's field list, in wire order: plain member pointers and the kinds above.
template <typename... Fields>
constexpr auto FieldList(Fields... fields) {
    return std::tuple{field::AsField(fields)...};
}

}  // namespace skarn::protocol
