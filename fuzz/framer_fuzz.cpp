// Feeds arbitrary blocks to the stream framer of either direction and checks that everything it
// hands on is a whole message with a legal length and trailer, then reads it with its message reader.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "common/protocol/index_checks.h"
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
    const std::optional<Message> message = Message::Read(bytes);
    // The framer checked the length, so every reader must accept what it hands on.
    Require(message.has_value());
    IndicesInRange(*message);
    // Relayed again, it must still be a message the peer can frame: a text may gain its terminator.
    const Bytes again = Encode(*message);
    Require(again.size() <= ReceiveSize(direction) && MessageLength(direction, again) == again.size());
}

template <typename Message>
void ReadUnchecked(ByteSpan bytes) {
    Require(Message::Read(bytes).has_value());
}

void ReadToServer(ByteSpan bytes) {
    switch (bytes[0]) {
        case opcode::kLogin:
            return ReadUnchecked<Login>(bytes);
        case opcode::kCreateChannel:
            return ReadAs<CreateChannel>(bytes, Direction::kToServer);
        case opcode::kDeleteChannel:
            return ReadAs<DeleteChannel>(bytes, Direction::kToServer);
        case opcode::kEnterChannel:
            return ReadAs<EnterChannel>(bytes, Direction::kToServer);
        case opcode::kLeaveChannel:
            return ReadUnchecked<LeaveChannel>(bytes);
        case opcode::kKeepAlive:
            return ReadUnchecked<KeepAlive>(bytes);
        case opcode::kUnitSnapshot:
            return ReadAs<UnitSnapshot>(bytes, Direction::kToServer);
        case opcode::kChat:
            return ReadAs<Chat>(bytes, Direction::kToServer);
        case opcode::kAttack:
            return ReadAs<Attack>(bytes, Direction::kToServer);
        case opcode::kEffect:
            return ReadAs<Effect>(bytes, Direction::kToServer);
        case opcode::kCourse:
            return ReadAs<Course>(bytes, Direction::kToServer);
        case opcode::kSupplyRequest:
            return ReadAs<SupplyRequest>(bytes, Direction::kToServer);
        case opcode::kCreateUnit:
            return ReadAs<CreateUnit>(bytes, Direction::kToServer);
        default:
            Require(false);
    }
}

void ReadToClient(ByteSpan bytes) {
    switch (bytes[0]) {
        case opcode::kChannelInfo:
            return ReadAs<ChannelInfo>(bytes, Direction::kToClient);
        case opcode::kChannelDeleted:
            return ReadAs<ChannelDeleted>(bytes, Direction::kToClient);
        case opcode::kMemberInfo:
            return ReadUnchecked<MemberInfo>(bytes);
        case opcode::kLoginResult:
            return ReadUnchecked<LoginResult>(bytes);
        case opcode::kMemberLeft:
            return ReadUnchecked<MemberLeft>(bytes);
        case opcode::kEnterAccepted:
            return ReadAs<EnterAccepted>(bytes, Direction::kToClient);
        case opcode::kKeepAlive:
            return ReadUnchecked<KeepAlive>(bytes);
        case opcode::kUnitSnapshot:
            return ReadAs<UnitSnapshot>(bytes, Direction::kToClient);
        case opcode::kLobbyCounts:
            return ReadUnchecked<LobbyCounts>(bytes);
        case opcode::kChatLine:
            return ReadUnchecked<ChatLine>(bytes);
        case opcode::kUnitCount:
            return ReadAs<UnitCount>(bytes, Direction::kToClient);
        case opcode::kEffect:
            return ReadAs<Effect>(bytes, Direction::kToClient);
        case opcode::kCourse:
            return ReadAs<Course>(bytes, Direction::kToClient);
        case opcode::kSupplyGrant:
            return ReadAs<SupplyGrant>(bytes, Direction::kToClient);
        case opcode::kUnitCreated:
            return ReadAs<UnitCreated>(bytes, Direction::kToClient);
        default:
            Require(false);
    }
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
            Require(bytes.size() == length::kLogin && bytes[0] == Trailer(bytes.back()));
            ReadUnchecked<Login>(bytes);
            framer.SetLoggedIn(true);
            return;
        }
        Require(!bytes.empty() && bytes.size() <= ReceiveSize(direction));
        Require(MessageLength(direction, bytes) == bytes.size());
        Require(bytes.back() == Trailer(bytes[0]));
        direction == Direction::kToServer ? ReadToServer(bytes) : ReadToClient(bytes);
    };
    while (input.remaining_bytes() > 0) {
        const size_t blockSize = input.ConsumeIntegralInRange<size_t>(1, ReceiveSize(direction));
        const std::vector<uint8_t> block = input.ConsumeBytes<uint8_t>(blockSize);
        framer.Feed(block, check);
        Require(framer.CarriedBytes() <= framer.CarryCap());
    }
    return 0;
}
