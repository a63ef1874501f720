/*
 * Draws the replay controls and translates clicks on them into actions. Drawing and hit testing
 * use the same rectangles, so a control reacts exactly where it is seen. ActionAt only reports
 * what was hit and Draw only reads the playback state; applying an action is left to the caller.
 * Boxes are painted first, then the text over them, and the end label last.
 */
#include "client/replay/playback_overlay.h"

#include <string>

#include "client/battle/label_atlas.h"
#include "client/replay/playback.h"
#include "client/replay/replay_texts.h"
#include "common/text/text_table.h"
#include "engine/font/font_buffer.h"
#include "engine/font/font_sprite.h"
#include "engine/graphics/primitive.h"
#include "engine/graphics/render_states.h"

namespace skarn::client {

namespace replay {

using engine::CFontBuffer;
using engine::CFontSprite;
using engine::CPrimitive;
using engine::kBlendAlpha;

namespace {

// Text drawn with this font should stay within these characters; the lower-case x is there for the
// speed labels.
constexpr char kFontCharacters[] = " .:/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZx";
constexpr int kFontSize = 12;
constexpr int kFontCharactersPerFrame = 256;
constexpr int kLabelCellHeight = 14;
constexpr int kLabelAtlasSize = 256;
constexpr float kFlat = 0.0f;

constexpr uint32_t kStripColour = 0xff101820;
constexpr uint32_t kButtonColour = 0xff404040;
constexpr uint32_t kChosenColour = 0xff3070c0;
constexpr uint32_t kFrameColour = 0xffc0c0c0;
constexpr uint32_t kBarColour = 0xff202020;
constexpr uint32_t kPlayedColour = 0xff60a0e0;
constexpr uint32_t kTextColour = 0xffffffff;
constexpr uint32_t kEndedColour = 0xffffff60;

constexpr int kTextInset = 4;
constexpr int kClockX = 302;
constexpr int kStateX = 10;
constexpr int kStateY = 526;
constexpr int kEndedX = 258;
constexpr int kEndedY = 250;
// Entry k labels kSpeedPercents[k], so the order must match as well as the length checked below:
// "0.5x" belongs to 50.
constexpr std::array<const char*, 5> kSpeedLabels = {"0.5x", "1x", "2x", "4x", "8x"};
static_assert(kSpeedLabels.size() == kSpeedPercents.size());

// The right and bottom edges lie outside: with left 10 and right 20, x 19 is a hit and x 20 is
// not.
bool Inside(const Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

PlaybackOverlay::PlaybackOverlay() {
    labels_ = std::make_unique<LabelAtlas>(kLabelCellHeight, kLabelAtlasSize, 1);
    endedCell_ = labels_->Add(text::kReplayEnded.c_str(), kEndedColour);
    CFontBuffer* characters = CFontBuffer::Create(kFontCharacters);
    font_ = CFontSprite::Create(characters, kFontCharactersPerFrame, false, text::kFixedGothicFace.c_str(),
                                kFontSize, false);
    // The buffer is needed here just to create the sprite, so this reference is given up straight
    // away.
    characters->Release();
}

PlaybackOverlay::~PlaybackOverlay() {
    // The font may be null; Draw makes the same check and then shows the boxes without their text.
    if (font_ != nullptr) {
        font_->Release();
    }
}

Rect PlaybackOverlay::SpeedButton(int index) {
    const int left = kSpeedButtonLeft + index * (kSpeedButtonWidth + kButtonGap);
    return {left, kButtonTop, left + kSpeedButtonWidth, kButtonBottom};
}

OverlayAction PlaybackOverlay::ActionAt(int x, int y, uint32_t length) {
    for (int k = 0; k < static_cast<int>(kSpeedPercents.size()); ++k) {
        if (Inside(SpeedButton(k), x, y)) {
            return {OverlayAction::kSpeed, k, 0};
        }
    }
    if (Inside(kPauseButton, x, y)) {
        return {OverlayAction::kPause, 0, 0};
    }
    if (Inside(kTimeBar, x, y)) {
        const uint64_t offset = static_cast<uint64_t>(x - kTimeBar.left);
        // One less than the bar's width, so that its last pixel reaches the very end. On a bar 101
        // pixels wide with a length of 60000, offset 50 seeks to 30000 and offset 100 to 60000.
        // The product is formed in 64 bits so that long replays do not overflow it.
        const uint64_t width = static_cast<uint64_t>(kTimeBar.right - kTimeBar.left - 1);
        return {OverlayAction::kSeek, 0, static_cast<uint32_t>(offset * length / width)};
    }
    return {};
}

void PlaybackOverlay::Draw(const Playback& playback, bool fogShown) const {
    const uint32_t length = playback.Length();
    // An empty replay counts as fully played, which agrees with Ended() and avoids dividing by
    // zero. Otherwise the share is rounded down: 15000 of 60000 on a bar 400 pixels wide fills
    // 100.
    const int played = length == 0
                           ? kTimeBar.right - kTimeBar.left
                           : static_cast<int>(static_cast<uint64_t>(playback.Clock()) *
                                              static_cast<uint64_t>(kTimeBar.right - kTimeBar.left) / length);
    CPrimitive::Begin(kBlendAlpha);
    CPrimitive::FillBox(kStrip, kStripColour);
    for (int k = 0; k < static_cast<int>(kSpeedPercents.size()); ++k) {
        CPrimitive::FillBox(SpeedButton(k), k == playback.SpeedIndex() ? kChosenColour : kButtonColour);
        CPrimitive::Box(SpeedButton(k), kFrameColour);
    }
    CPrimitive::FillBox(kPauseButton, playback.Paused() ? kChosenColour : kButtonColour);
    CPrimitive::Box(kPauseButton, kFrameColour);
    CPrimitive::FillBox(kTimeBar, kBarColour);
    CPrimitive::FillBox({kTimeBar.left, kTimeBar.top, kTimeBar.left + played, kTimeBar.bottom},
                        kPlayedColour);
    // Drawn after both fills so that the played part does not cover the frame.
    CPrimitive::Box(kTimeBar, kFrameColour);
    CPrimitive::End();

    if (font_ != nullptr) {
        font_->Reset();
        for (int k = 0; k < static_cast<int>(kSpeedLabels.size()); ++k) {
            const Rect button = SpeedButton(k);
            font_->DrawPlainString(button.left + kTextInset, button.top + 3, kFlat, kTextColour,
                                   kSpeedLabels[k]);
        }
        // The label names what a click will do, not the present state. Reaching the end pauses
        // playback, so it reads PLAY there too.
        font_->DrawPlainString(kPauseButton.left + kTextInset, kPauseButton.top + 3, kFlat, kTextColour,
                               playback.Paused() ? "PLAY" : "PAUSE");
        const std::string clock = ClockText(playback.Clock()) + " / " + ClockText(length);
        font_->DrawPlainString(kClockX, kButtonTop + 3, kFlat, kTextColour, clock);
        font_->DrawPlainString(kStateX, kStateY, kFlat, kTextColour,
                               std::string("REPLAY  ") + kSpeedLabels[playback.SpeedIndex()] + "  FOG " +
                                   (fogShown ? "ON" : "OFF"));
        font_->Render();
    }
    if (playback.Ended()) {
        labels_->Begin();
        labels_->DrawLabel(kEndedX, kEndedY, kFlat, endedCell_, LabelAtlas::kAlignCentre);
        labels_->End();
    }
}

}  // namespace replay

}  // namespace skarn::client
