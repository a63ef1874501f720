#pragma once

#include <cstddef>
#include <cstdint>

namespace skarn::client {

// Sees every whole message the network client hands to the scenes or sends, as bytes, on the thread
// that handles it, and the end of each connection.
class MessageObserver {
public:
    virtual ~MessageObserver() = default;
    virtual void OnReceived(const uint8_t* message, size_t length) = 0;
    virtual void OnSent(const uint8_t* message, size_t length) = 0;
    virtual void OnConnectionClosed() = 0;
    // Called at least once per receive pass (a few times a second), also while nothing arrives.
    virtual void OnIdle() = 0;
};

}  // namespace skarn::client
