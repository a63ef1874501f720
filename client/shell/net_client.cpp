/*
 * Passes each outgoing message to the observer and then to Transmit, and drops chat texts that are
 * too long.
 */
#include "client/shell/net_client.h"

#include "client/shell/message_observer.h"

namespace skarn::client {

namespace protocol = skarn::protocol;

void CNetClient::SendBytes(const std::vector<uint8_t>& bytes) {
    if (MessageObserver* observer = observer_.load(std::memory_order_acquire)) {
        // The observer sees the message even when no connection is open and Transmit sends
        // nothing.
        observer->OnSent(bytes.data(), bytes.size());
    }
    Transmit(bytes.data(), bytes.size());
}

void CNetClient::Send(const protocol::Chat& chat) {
    if (chat.text.size() > protocol::kMaxPlayerChatBytes) {
        return;
    }
    SendBytes(protocol::Encode(chat));
}

}  // namespace skarn::client
