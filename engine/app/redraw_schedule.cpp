/*
 * Decides per frame whether to draw, from an atomic count that any thread may refill and a single
 * due time.
 */
#include "engine/app/redraw_schedule.h"

#include "engine/app/application.h"
#include "engine/app/platform.h"

namespace skarn::engine {

namespace {

// Whether `time` lies at or before `now` on the wrapping millisecond clock.
bool Reached(uint32_t time, uint32_t now) {
    // The signed difference survives the wrap: time 0xFFFFFFFB and now 5 give 10, so reached.
    return static_cast<int32_t>(now - time) >= 0;
}

}  // namespace

void RedrawSchedule::Request() {
    framesLeft_.store(kSettleFrames, std::memory_order_release);
}

void RedrawSchedule::RequestAt(uint32_t milliseconds) {
    if (!due_ || Reached(milliseconds, *due_)) {
        due_ = milliseconds;
    }
}

bool RedrawSchedule::TakeFrame(uint32_t now) {
    int left = framesLeft_.load(std::memory_order_acquire);
    // A failed exchange reloads left, so a concurrent refill is not overwritten by a stale
    // decrement.
    while (left > 0 && !framesLeft_.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) {
    }
    if (left > 0) {
        return true;
    }
    // Checked only once the count is used up, so a time that passed meanwhile still draws one
    // frame.
    if (due_ && Reached(*due_, now)) {
        due_.reset();
        return true;
    }
    return false;
}

RedrawSchedule& Redraws() {
    static RedrawSchedule schedule;
    return schedule;
}

void CApplication::RequestRedraw() {
    Redraws().Request();
}

bool CApplication::TakeRedraw() {
    return Redraws().TakeFrame(GetFrameClock().Now());
}

}  // namespace skarn::engine
