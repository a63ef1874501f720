/*
 * Keeps mutes in a map by address under one lock. No timer runs: Check drops an expired mute when
 * it next meets it.
 */
#include "server/admin/mute_list.h"

namespace skarn::server {

void MuteList::Mute(uint32_t address, std::optional<Clock::duration> duration, Clock::time_point now) {
    std::lock_guard lock(lock_);
    Entry& mute = mutes_[address];
    // Only the end is replaced. Muting an address again keeps lastNotice, so the pause between
    // notices does not start over.
    mute.until = duration ? std::optional(now + *duration) : std::nullopt;
}

bool MuteList::Unmute(uint32_t address) {
    std::lock_guard lock(lock_);
    return mutes_.erase(address) > 0;
}

std::optional<MuteList::State> MuteList::Check(uint32_t address, Clock::time_point now) {
    std::lock_guard lock(lock_);
    const auto found = mutes_.find(address);
    if (found == mutes_.end()) {
        return std::nullopt;
    }
    Entry& mute = found->second;
    if (mute.until && *mute.until <= now) {
        mutes_.erase(found);
        return std::nullopt;
    }
    State state;
    if (mute.until) {
        state.remaining = *mute.until - now;
    }
    // The first check always notifies, since no notice was given yet.
    state.notify = !mute.lastNotice || now - *mute.lastNotice >= kNoticeInterval;
    if (state.notify) {
        mute.lastNotice = now;
    }
    return state;
}

}  // namespace skarn::server
