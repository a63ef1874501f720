#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace skarn::server {

// Event counters of the running server. Any thread adds with relaxed atomics; the status and
// metrics readers take a snapshot without any lock, so counting never slows the game.
struct ServerCounters {
    using Counter = std::atomic<uint64_t>;

    Counter loginsOk{0};
    Counter loginsFull{0};
    Counter loginsVersion{0};
    // Framed messages received from clients, by opcode byte.
    std::array<Counter, 256> messagesReceived{};
    // Relayed copies: one per addressee.
    Counter messagesRelayed{0};
    Counter bytesSent{0};
    Counter bytesReceived{0};
    Counter sendOverflow{0};
    Counter loginTimeout{0};
    Counter refusedBanned{0};
    Counter refusedPerAddress{0};
    Counter refusedFull{0};
    // Values that no real client can send (impossible entries, unit creations, out-of-range attacks).
    Counter refusedInvalid{0};
    Counter kicks{0};

    static void Add(Counter& counter, uint64_t amount = 1) { counter.fetch_add(amount, std::memory_order_relaxed); }
    static uint64_t Read(const Counter& counter) { return counter.load(std::memory_order_relaxed); }
};

}  // namespace skarn::server
