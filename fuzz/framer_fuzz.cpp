// Feeds arbitrary blocks to the stream framer of either direction and checks that everything it
// hands on is a whole message with a legal length and trailer, then reads it as the message its opcode names.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "common/protocol/dispatch.h"
#include "common/protocol/stream_framer.h"

namespace {

using namespace skarn::protocol;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

template <typename Message>
void ReadAs(ByteSpan bytes, Direction direction) {
    const std::optional<Message> message = Decode<Message>(bytes);
    // The framer checked the length, so every reader must accept what it hands on.
    Require(message.has_value());
    IndicesInRange(*message);
    // Relayed again, it must still be a message the peer can frame: a text may gain its terminator.
    const Bytes again = Encode(*message);
    Require(again.size() <= ReceiveSize(direction) && MessageLength(direction, again) == again.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const Direction direction = input.ConsumeBool() ? Direction::kToServer : Direction::kToClient;
    const bool loginRule = direction == Direction::kToServer && input.ConsumeBool();
    StreamFramer framer(direction, loginRule);
    const auto check = [&](const FramedMessage& message) {
        const ByteSpan bytes = message.bytes;
        if (message.loginRecord) {
            Require(loginRule && !framer.LoggedIn());
            Require(bytes.size() == kFixedLength<Login> && bytes[0] == Trailer(bytes.back()));
            ReadAs<Login>(bytes, direction);
            framer.SetLoggedIn(true);
            return;
        }
        Require(!bytes.empty() && bytes.size() <= ReceiveSize(direction));
        Require(MessageLength(direction, bytes) == bytes.size());
        Require(bytes.back() == Trailer(bytes[0]));
        Require(ForMessageType(direction, bytes[0], [&]<typename M>() { ReadAs<M>(bytes, direction); }));
    };
    while (input.remaining_bytes() > 0) {
        const size_t blockSize = input.ConsumeIntegralInRange<size_t>(1, ReceiveSize(direction));
        const std::vector<uint8_t> block = input.ConsumeBytes<uint8_t>(blockSize);
        framer.Feed(block, check);
        Require(framer.CarriedBytes() <= framer.CarryCap());
    }
    return 0;
}
