#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/quad_batch.h"

namespace skarn::engine {
class CFontSprite;
}  // namespace skarn::engine

namespace skarn::client {

class LabelAtlas;

using engine::Rect;

namespace replay {

class Playback;

// What a click on the overlay asks for.
struct OverlayAction {
    enum Kind { kNone, kSpeed, kPause, kSeek } kind = kNone;
    int speedIndex = 0;
    uint32_t time = 0;
};

// The playback controls in place of the chat entry panel, which a replay has no use for: a line with
// the state of the replay, the speed buttons, pause, the current and total time, and the time bar.
class PlaybackOverlay {
public:
    static constexpr Rect kStrip = {2, 520, 514, 598};
    static constexpr Rect kTimeBar = {10, 572, 506, 588};
    static constexpr int kButtonTop = 544;
    static constexpr int kButtonBottom = 562;
    static constexpr int kSpeedButtonLeft = 10;
    static constexpr int kSpeedButtonWidth = 40;
    static constexpr int kButtonGap = 4;
    static constexpr Rect kPauseButton = {232, kButtonTop, 292, kButtonBottom};

    PlaybackOverlay();
    ~PlaybackOverlay();
    PlaybackOverlay(const PlaybackOverlay&) = delete;
    PlaybackOverlay& operator=(const PlaybackOverlay&) = delete;

    static Rect SpeedButton(int index);
    // The action of a left click at a window point, given the replay's length.
    static OverlayAction ActionAt(int x, int y, uint32_t length);

    void Draw(const Playback& playback, bool fogShown) const;

private:
    std::unique_ptr<LabelAtlas> labels_;
    engine::CFontSprite* font_ = nullptr;
    int endedCell_ = -1;
};

}  // namespace replay

}  // namespace skarn::client
