// Feeds fuzzed server messages to the lobby scene's Receive on the real dialog host without a window,
// pumping the host as the main thread does so the posted control changes run too. Most messages are
// built whole (opcode, fuzzed body, trailer) and framed with the client's table, as the network thread
// frames them; raw blocks go through the framer unchanged. Each input gets a fresh scene.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "client/scenes/scene_lobby.h"
#include "client/shell/net_client.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "common/protocol/stream_framer.h"
#include "engine/dialog/dialog_host.h"

namespace {

namespace protocol = skarn::protocol;
namespace op = protocol::opcode;

constexpr std::array<uint8_t, 15> kServerOpcodes{
    op::kChannelInfo,   op::kChannelDeleted, op::kMemberInfo,   op::kLoginResult, op::kMemberLeft,
    op::kEnterAccepted, op::kKeepAlive,      op::kUnitSnapshot, op::kLobbyCounts, op::kChatLine,
    op::kUnitCount,     op::kEffect,         op::kCourse,       op::kSupplyGrant, op::kUnitCreated};
constexpr uint8_t kRawBlockChoice = 0xF0;
// How many messages go in before the host is pumped once.
constexpr int kMessagesPerPump = 4;

// Sends nothing anywhere.
class SilentNet final : public CNetClient {
protected:
    void Transmit(const uint8_t*, size_t) override {}
};

std::vector<uint8_t> BuildMessage(FuzzedDataProvider& input, uint8_t opcode) {
    std::vector<uint8_t> head(protocol::length::kChatLineFixed, 0);
    head[0] = opcode;
    size_t fixed = 1;
    if (opcode == op::kChatLine) {
        const auto length = input.ConsumeIntegralInRange<uint16_t>(0, protocol::kClientReceiveSize);
        head[1] = input.ConsumeIntegral<uint8_t>();
        head[2] = input.ConsumeIntegral<uint8_t>();
        head[protocol::length::kChatLineLengthOffset] = static_cast<uint8_t>(length);
        head[protocol::length::kChatLineLengthOffset + 1] = static_cast<uint8_t>(length >> 8);
        fixed = protocol::length::kChatLineLengthOffset + 2;
        // The sender's name: fuzzed bytes in the name field.
        const std::vector<uint8_t> name = input.ConsumeBytes<uint8_t>(protocol::kNameField);
        std::copy(name.begin(), name.end(), head.begin() + 3);
    } else if (opcode == op::kUnitSnapshot) {
        head[1] = input.ConsumeIntegral<uint8_t>();
        head[protocol::length::kUnitSnapshotCountOffset] = input.ConsumeIntegralInRange<uint8_t>(0, 64);
        fixed = protocol::length::kUnitSnapshotCountOffset + 1;
    }
    const size_t length = protocol::MessageLength(protocol::Direction::kToClient, head).value_or(1);
    std::vector<uint8_t> message(std::max<size_t>(length, fixed + 1), 0);
    std::copy(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(fixed), message.begin());
    const std::vector<uint8_t> body = input.ConsumeBytes<uint8_t>(message.size() - fixed - 1);
    std::copy(body.begin(), body.end(), message.begin() + static_cast<std::ptrdiff_t>(fixed));
    message.back() = protocol::Trailer(opcode);
    return message;
}

void Pump() {
    dialog::DialogHost().Pump();
    dialog::DialogHost().Pump();
}

}  // namespace

// Each scene's music track belongs to the music worker, which frees it; the worker is not started here
// (it would slow every input down tenfold), so the tracks stay with it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:CAudio::Load\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A battle start asks for the next scene and waits for it; with the receive thread told to end,
    // the wait returns at once.
    StopNetworkThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentNet net;
    FuzzedDataProvider input(data, size);
    pendingSceneId.store(kNoSceneChange);
    sceneSwitchInProgress.store(0);
    auto* lobby = new SceneLobby(net, "/nonexistent");
    currentScene.store(lobby);
    Pump();

    protocol::StreamFramer framer(protocol::Direction::kToClient);
    int delivered = 0;
    while (input.remaining_bytes() > 0) {
        const uint8_t choice = input.ConsumeIntegral<uint8_t>();
        const std::vector<uint8_t> block =
            choice >= kRawBlockChoice ? input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(
                                            1, protocol::kClientReceiveSize))
                                      : BuildMessage(input, kServerOpcodes[choice % kServerOpcodes.size()]);
        framer.Feed(block, [&](const protocol::FramedMessage& message) {
            lobby->Receive(message.bytes.data(), message.bytes.size());
            if (++delivered % kMessagesPerPump == 0) {
                Pump();
            }
        });
    }
    Pump();
    DestroyCurrentScene();
    Pump();
    return 0;
}
