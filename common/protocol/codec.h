#pragma once

// Everything a message declaration implies, for any declared message M (messages.h):
//   AppendTo / Encode   its exact bytes: opcode, the fields in order, trailer;
//   Decode              the message back from one framed message; empty when the length does not
//                       fit the layout (the framer already checked the trailer, the caller the opcode);
//   IndicesInRange      every index field within its range;
//   kFixedLength        its length, or for a variable message the length with an empty variable part.
// A declaration is a struct with kOpcode, kTravels and a static constexpr Fields() (fields.h).

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>

#include "common/protocol/fields.h"

namespace skarn::protocol {

// Which way a message travels.
enum class Travels { kToServer, kToClient, kBothWays };

constexpr bool TravelsIn(Travels travels, Direction direction) {
    return travels == Travels::kBothWays ||
           (travels == Travels::kToServer) == (direction == Direction::kToServer);
}

// A message a client sends (to the server).
template <typename M>
concept ClientMessage = TravelsIn(M::kTravels, Direction::kToServer);

template <typename M>
using FieldsOf = decltype(M::Fields());

template <typename M>
inline constexpr size_t kFixedLength =
    2 +
    std::apply([](const auto&... fields) { return (std::remove_cvref_t<decltype(fields)>::kSize + ... + 0); },
               M::Fields());

template <typename M>
constexpr bool IsVariable() {
    constexpr size_t count = std::tuple_size_v<FieldsOf<M>>;
    if constexpr (count == 0) {
        return false;
    } else {
        return std::tuple_element_t<count - 1, FieldsOf<M>>::kVariable;
    }
}

// The variable part of a variable message: its last field.
template <typename M>
using VariablePart = std::tuple_element_t<std::tuple_size_v<FieldsOf<M>> - 1, FieldsOf<M>>;

// Where a variable message keeps the count its length follows from.
template <typename M>
inline constexpr size_t kCountOffset = kFixedLength<M> - 1 - VariablePart<M>::kSize;

template <typename M>
void AppendTo(Bytes& out, const M& message) {
    wire::Writer writer(out, M::kOpcode);
    std::apply([&](const auto&... fields) { (fields.Write(writer, message), ...); }, M::Fields());
    writer.Finish();
}

template <typename M>
Bytes Encode(const M& message) {
    Bytes bytes;
    bytes.reserve(kFixedLength<M>);
    AppendTo(bytes, message);
    return bytes;
}

template <typename M>
std::optional<M> Decode(ByteSpan bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    wire::Reader reader(bytes.subspan(1));
    M message;
    std::apply([&](const auto&... fields) { (fields.Read(reader, message), ...); }, M::Fields());
    if (reader.Failed() || reader.Remaining() != 1) {
        return std::nullopt;
    }
    return message;
}

template <typename M>
bool IndicesInRange(const M& message) {
    return std::apply([&](const auto&... fields) { return (fields.InRange(message) && ...); }, M::Fields());
}

}  // namespace skarn::protocol
