#pragma once

// What the scene fuzz targets share: a network client that sends nothing, and the receive path of the
// client's network thread, fed from the fuzz input.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "client/shell/net_client.h"
#include "common/protocol/stream_framer.h"
#include "fuzz/built_messages.h"

namespace skarn::fuzz {

// Sends nothing anywhere.
class SilentNet final : public client::CNetClient {
protected:
    void Transmit(const uint8_t*, size_t) override {}
};

// Frames the input's blocks with the client's table and hands every message to the scene's Receive, as
// the network thread does; after every `batch` messages, `between` runs what the main thread would.
template <typename Scene, typename Between>
void FeedScene(FuzzedDataProvider& input, Scene& scene, int batch, Between between) {
    protocol::StreamFramer framer(protocol::Direction::kToClient);
    int delivered = 0;
    while (input.remaining_bytes() > 0) {
        const std::vector<uint8_t> block = NextBlock(input, protocol::Direction::kToClient, kServerOpcodes);
        framer.Feed(block, [&](const protocol::FramedMessage& message) {
            scene.Receive(message.bytes.data(), message.bytes.size());
            if (++delivered % batch == 0) {
                between();
            }
        });
    }
}

}  // namespace skarn::fuzz
