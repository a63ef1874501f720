#pragma once

// The one way a received message reaches its handler: the typed message is read, its indexes are
// checked, and handler.On(message, context...) is called. A message the handler has no public On for,
// one whose length does not fit its layout and one naming an index outside its range are consumed
// and ignored, as is an opcode that does not travel in the receiving direction.

#include <optional>
#include <tuple>
#include <type_traits>

#include "common/protocol/messages.h"

namespace skarn::protocol {

namespace detail {

template <typename Visit, typename... Messages>
bool ForMessageAmong(MessageList<Messages...>, Direction direction, uint8_t opcode, Visit& visit) {
    const auto visitIf = [&]<typename M>() {
        if (!TravelsIn(M::kTravels, direction) || opcode != M::kOpcode) {
            return false;
        }
        visit.template operator()<M>();
        return true;
    };
    // Stops at the one message the opcode names in this direction.
    return (visitIf.template operator()<Messages>() || ...);
}

}  // namespace detail

// Calls visit.template operator()<M>() for the message M that the opcode names in the direction;
// false when it names none.
template <typename Visit>
bool ForMessageType(Direction direction, uint8_t opcode, Visit&& visit) {
    return detail::ForMessageAmong(AllMessages{}, direction, opcode, visit);
}

namespace detail {

// Reads and checks the message M and hands it to the handler, if the handler has an On for it.
template <typename Handler, typename... Context>
struct DeliverTo {
    ByteSpan bytes;
    Handler& handler;
    std::tuple<Context&...> context;

    template <typename M>
    void operator()() {
        std::apply([&](Context&... values) { Deliver<M>(values...); }, context);
    }

    template <typename M>
    void Deliver(Context&... values) {
        if constexpr (requires(const M& message) { handler.On(message, values...); }) {
            if (const std::optional<M> message = Decode<M>(bytes); message && IndicesInRange(*message)) {
                handler.On(*message, values...);
            }
        }
    }
};

}  // namespace detail

template <typename Handler, typename... Context>
void Dispatch(Direction receiving, ByteSpan bytes, Handler&& handler, Context&&... context) {
    if (!bytes.empty()) {
        ForMessageType(
            receiving, bytes[0],
            detail::DeliverTo<std::remove_reference_t<Handler>, std::remove_reference_t<Context>...>{
                bytes, handler, {context...}});
    }
}

}  // namespace skarn::protocol
