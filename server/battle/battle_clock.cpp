/*
 * Puts the free millisecond clock function behind the interface; the one shared instance is
 * stateless and built on first use.
 */
#include "server/battle/battle_clock.h"

#include "common/time/millisecond_clock.h"

namespace skarn::server {

namespace {

class SystemClock final : public IMillisecondClock {
public:
    uint32_t Now() const override { return MillisecondClock(); }
};

}  // namespace

const IMillisecondClock& SystemMillisecondClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace skarn::server
