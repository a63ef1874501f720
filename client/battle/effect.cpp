/*
 * Runs the short animations that units carry: explosion, blast, ECM pulse, shot dashes and supply
 * ring. Two chained timers drive each one: pace_ counts frames and, on expiring, lets step_
 * advance; pace_.running also tells whether the effect is active. The owner calls Start, Fire or
 * Blast once and then Follow every frame, which stores the view position and queues the effect for
 * drawing. Sizes are given for zoom 1 and divided by the current zoom when drawn.
 */
#include "client/battle/effect.h"

#include <algorithm>
#include <cstdlib>

#include "client/battle/battle_state.h"
#include "client/battle/unit_sheet.h"
#include "common/math/cmath.h"
#include "common/protocol/opcodes.h"

namespace skarn::client {

namespace {

constexpr int kExplosionSteps = 6;
constexpr int kExplosionFramesPerStep = 6;
constexpr int kExplosionSize = 32;
constexpr int kBlastSteps = 24;
constexpr int kBlastAlpha = 128;
constexpr uint32_t kBlastColour = 0xffb400;
constexpr int kBlastCulling = 378;
constexpr int kEcmSteps = 30;
constexpr int kEcmAlpha = 160;
constexpr uint32_t kEcmColour = 0xffff60;
constexpr int kEcmCulling = 418;
constexpr int kShotSteps = 45;
constexpr int kShotDashSpacing = 30;
constexpr int kShotRefireLowerStep = 10;  // from this step on, a new shot continues the dashes
constexpr int kShotExtensionSteps = 30;
constexpr int kShotDashWidth = 16;
constexpr int kShotDashHeight = 8;
constexpr int kSupplySteps = 30;
constexpr int kSupplyGrowSteps = 15;
constexpr int kSupplyRadius = 16;
constexpr uint32_t kSupplyColour = 0x8060ff60;
constexpr int kSupplyCulling = 280;

// Tests a square around the view centre, edges included, not a circle.
bool NearView(int x, int y, int reach) {
    return std::abs(x - battle::kViewCentre) <= reach && std::abs(y - battle::kViewCentre) <= reach;
}

uint32_t FadingColour(int alpha, uint32_t rgb) {
    // Expects alpha in 0..255 and rgb with a zero top byte: 128 and 0xffb400 give 0x80ffb400.
    return (static_cast<uint32_t>(alpha) << 24) | rgb;
}

}  // namespace

CEffect::CEffect(int steps, int framesPerStep) : pace_(framesPerStep, true), step_(steps, true) {
    // step_ runs from the start and is held back only by pace_, because Follow ticks it just when
    // pace_ expires.
    step_.running = true;
}

void CEffect::DrawAt(IQuadBatch&, int, int) {}

void CEffect::Draw() {}

void CEffect::Rewind() {
    pace_.count = 0;
    step_.count = 0;
}

void CEffect::Start() {
    // Leaves the counts alone: an effect stopped halfway resumes at its old step unless Rewind is
    // called first. One that ran to its end starts from step 0, since Tick zeroes a count on
    // expiry.
    pace_.running = true;
}

void CEffect::Stop() {
    pace_.running = false;
}

bool CEffect::Follow(int x, int y) {
    if (!Active()) {
        return true;
    }
    x_ = x;
    y_ = y;
    // The short circuit makes step_ advance once per expired pace_. An explosion of 6 steps with 6
    // frames each stops on the 36th call; that call still returns false, and the next one returns
    // true.
    if (pace_.Tick() && step_.Tick()) {
        Stop();
    }
    Battle().effectDrawList.push_back(this);
    return false;
}

CEfcBomb::CEfcBomb() : CEffect(kExplosionSteps, kExplosionFramesPerStep) {}

// Ignores the position passed in and draws at the one Follow stored.
void CEfcBomb::DrawAt(IQuadBatch& batch, int, int) {
    if (!Active()) {
        return;
    }
    const int side = kExplosionSize / Battle().view.zoom;
    const Rect source = unit_sheet::Explosion(Step());
    batch.DrawRect(CentredRect(x_, y_, side, side), battle::kUnitDepth, &source, battle::kOpaqueWhite, 1);
}

void CEfcBomb::Start() {
    CEffect::Start();
    Battle().canvas.sounds->Play(EffectSound::kExplosion);
}

CEfcBomb3::CEfcBomb3() : CEffect(kBlastSteps, 0) {}

void CEfcBomb3::Draw() {
    if (!Active() || !NearView(x_, y_, kBlastCulling)) {
        return;
    }
    const int zoom = Battle().view.zoom;
    const int frame = Step();
    // The circle fades while it grows. With radius_ 96, step 12 of 24 and zoom 2, alpha is 12 *
    // 128 / 24 / 2 = 32 and the drawn radius is 12 * 96 / 24 / 2 = 24.
    const int alpha = (kBlastSteps - frame) * kBlastAlpha / kBlastSteps / zoom;
    Battle().canvas.shapes->FillCircle(x_, y_, frame * radius_ / kBlastSteps / zoom,
                                       FadingColour(alpha, kBlastColour));
}

void CEfcBomb3::Blast(int radius) {
    Start();
    radius_ = radius;
    Battle().canvas.sounds->Play(EffectSound::kBlast);
}

CEfcECM::CEfcECM() : CEffect(kEcmSteps, 0) {}

void CEfcECM::Draw() {
    if (!Active() || !NearView(x_, y_, kEcmCulling)) {
        return;
    }
    const int zoom = Battle().view.zoom;
    const int frame = Step();
    const int alpha = (kEcmSteps - frame) * kEcmAlpha / kEcmSteps / zoom;
    Battle().canvas.shapes->FillCircle(x_, y_, frame * protocol::weapon::kEcmRadius / kEcmSteps / zoom,
                                       FadingColour(alpha, kEcmColour));
}

void CEfcECM::Start() {
    CEffect::Start();
    Battle().canvas.sounds->Play(EffectSound::kEcm);
}

CEfcLaser::CEfcLaser() : CEffect(kShotSteps, 0) {}

void CEfcLaser::DrawAt(IQuadBatch& batch, int tx, int ty) {
    if (!Active()) {
        return;
    }
    const int zoom = Battle().view.zoom;
    const float dx = static_cast<float>(tx - x_);
    const float dy = static_cast<float>(ty - y_);
    const float d = CMath::Sqrt(dx * dx + dy * dy);
    const int angle = CMath::Atan2(tx - x_, ty - y_);
    const int length = static_cast<int>(d);
    // A target on the shooter itself has no direction to draw along.
    if (length == 0) {
        return;
    }
    const Rect source = unit_sheet::ShotDash(kind_);
    const int width = kShotDashWidth / zoom;
    const int height = kShotDashHeight / zoom;
    // off counts in zoom 1 pixels, hence length * zoom as the limit and the division by zoom
    // below. At zoom 2, step 10 and a target 100 pixels to the right, off runs 10, 40 .. 190,
    // giving seven dashes 15 pixels apart. The growing step moves them toward the target.
    for (int off = Step() % kShotDashSpacing; off < length * zoom; off += kShotDashSpacing) {
        const int cx = x_ + static_cast<int>(off * dx / d) / zoom;
        const int cy = y_ + static_cast<int>(off * dy / d) / zoom;
        batch.DrawRectRotated(CentredRect(cx, cy, width, height), battle::kUnitDepth, &source,
                              battle::kOpaqueWhite, angle, width / 2, height / 2, 1);
    }
}

void CEfcLaser::Fire(int kind) {
    if (step_.count >= kShotRefireLowerStep) {
        // Taking back 30 steps shifts the dashes by exactly one spacing, so they do not jump; the
        // two constants must keep that relation. At step 40 the count returns to 10, leaving 35
        // steps instead of 5.
        step_.count -= kShotExtensionSteps;
    }
    Start();
    kind_ = kind;
}

CEfcSupply::CEfcSupply() : CEffect(kSupplySteps, 0) {}

void CEfcSupply::Draw() {
    if (!Active() || !NearView(x_, y_, kSupplyCulling)) {
        return;
    }
    const int zoom = Battle().view.zoom;
    const int frame = Step();
    // A filled disc grows for 15 steps, then a hole widens inside it. Step 8 gives outer 8 and
    // inner 0 at zoom 1; step 20 gives outer 16 and inner 5.
    const int thinning = frame >= kSupplyGrowSteps ? frame % kSupplyGrowSteps : 0;
    const int outer = std::min(frame, kSupplyGrowSteps) * kSupplyRadius / kSupplyGrowSteps / zoom;
    const int inner = thinning * kSupplyRadius / kSupplyGrowSteps / zoom;
    Battle().canvas.shapes->Ring(x_, y_, static_cast<float>(inner), static_cast<float>(outer), kSupplyColour);
}

}  // namespace skarn::client
