#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace skarn::server {

// Muted addresses, in memory only: a mute follows the address, so reconnecting keeps it, and ends
// when it expires, when it is lifted or when the server stops. Addresses are as the socket keeps
// them; any thread may call.
class MuteList {
public:
    using Clock = std::chrono::steady_clock;
    // A muted player is told so at most this often.
    static constexpr std::chrono::seconds kNoticeInterval{10};

    struct State {
        // Empty: until unmuted.
        std::optional<Clock::duration> remaining;
        // True when the player should be told now; the next notice waits kNoticeInterval.
        bool notify = false;
    };

    // No duration: until unmuted.
    void Mute(uint32_t address, std::optional<Clock::duration> duration, Clock::time_point now);
    // False when the address was not muted.
    bool Unmute(uint32_t address);
    // Empty when the address may chat; else how long the mute lasts and whether to tell him.
    std::optional<State> Check(uint32_t address, Clock::time_point now);

private:
    struct Entry {
        std::optional<Clock::time_point> until;
        std::optional<Clock::time_point> lastNotice;
    };

    std::mutex lock_;
    std::unordered_map<uint32_t, Entry> mutes_;
};

}  // namespace skarn::server
