#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/thread/critical_section.h"

namespace skarn::server {

// One TCP socket, non-blocking with TCP_NODELAY and SO_REUSEADDR. The base lock is the send lock:
// one whole message is queued under it, so messages from different threads never interleave, and
// closing takes it too, so no send ever reaches a descriptor that was closed and reused.
class CMySock : public CCriticalSection {
public:
    static constexpr int kListenBacklog = 5;

    CMySock();
    ~CMySock() override;

    virtual bool Create();
    virtual void Close();
    virtual bool Connect(const std::string& host, uint16_t port);
    // Binds every local address at the port (0: a free one); -1 on failure.
    virtual int Bind(uint16_t port);
    virtual int Listen();
    virtual bool WaitReadable(int microseconds);
    // Accepts one pending connection of the listening socket, closing any socket held before.
    virtual bool Accept(CMySock& listening);

    int Receive(void* buffer, size_t size);
    std::string PeerAddressText() const;
    // The local port, for a socket bound with port 0.
    uint16_t LocalPort() const;
    // The IPv4 address of the peer, in network byte order.
    uint32_t PeerAddress() const { return peerAddress_.load(std::memory_order_acquire); }

protected:
    int Descriptor() const { return socket_.load(std::memory_order_acquire); }
    // Takes a descriptor from accept and resets the per-connection state; the caller holds the lock.
    void Adopt(int descriptor, const sockaddr_in& peer);

private:
    void CloseLocked();

    std::atomic<int> socket_{-1};
    sockaddr_in address_{};
    // Read by other threads (bans, mutes, the per-address limit) while the connection runs.
    std::atomic<uint32_t> peerAddress_{0};
};

// The listening socket and its thread's stop flag.
class CListenSocket : public CMySock {
public:
    void SetStop(bool stop) { stop_.store(stop, std::memory_order_release); }
    bool StopRequested() const { return stop_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> stop_{false};
};

}  // namespace skarn::server
