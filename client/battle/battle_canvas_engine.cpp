/*
 * Forwards the battle model's labels, digits, shapes and effect sounds to the engine. Fleet-name
 * changes pass through one ordered queue under a mutex, and drawing a name drains that queue
 * first, so a change queued earlier from another thread reaches the atlas before the label is
 * drawn. Digits, shapes and sounds bypass the queue and go straight to the engine's calls.
 */
#include "client/battle/battle_canvas_engine.h"

#include "client/battle/battle_constants.h"
#include "client/battle/label_atlas.h"
#include "engine/font/string_cache.h"
#include "engine/graphics/primitive.h"
#include "engine/sound/sound.h"

namespace skarn::client {

using engine::CPrimitive;

namespace {

constexpr int kCircleAxisFactor = 1;

}  // namespace

AtlasUnitLabels::AtlasUnitLabels(LabelAtlas& fleetNames, CStringCache& digits)
    : fleetNames_(fleetNames), digits_(digits) {}

void AtlasUnitLabels::AddFleetName(int cell, const std::string& text) {
    std::lock_guard<std::mutex> guard(pendingLock_);
    // Adds and removals share one queue because their order matters: a removal followed by an add
    // on cell 7 must end with the new name there.
    pending_.push_back({cell, true, text});
}

void AtlasUnitLabels::RemoveFleetName(int cell) {
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.push_back({cell, false, {}});
}

void AtlasUnitLabels::ApplyPending() {
    std::vector<Change> changes;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        // The swap empties the queue in one step, so the lock is held briefly and no atlas call
        // runs under it. A change queued during the loop below waits for the next call.
        changes.swap(pending_);
    }
    for (const Change& change : changes) {
        if (change.add) {
            fleetNames_.Add(change.text.c_str(), battle::kOpaqueWhite, change.cell);
        } else {
            fleetNames_.Remove(change.cell);
        }
    }
}

void AtlasUnitLabels::DrawFleetName(int cell, int x, int y) {
    ApplyPending();
    fleetNames_.DrawLabel(x, y, battle::kUnitDepth, cell, LabelAtlas::kAlignCentre);
}

void AtlasUnitLabels::DrawDigits(int x, int y, const std::string& text) {
    digits_.DrawPlainString(x, y, battle::kUnitDepth, battle::kOpaqueWhite, text);
}

void PrimitiveShapePainter::FillCircle(int centreX, int centreY, int radius, uint32_t colour) {
    CPrimitive::FillCircle(centreX, centreY, radius, kCircleAxisFactor, kCircleAxisFactor, colour);
}

void PrimitiveShapePainter::Ring(int centreX, int centreY, float innerRadius, float outerRadius,
                                 uint32_t colour) {
    CPrimitive::Ring(static_cast<float>(centreX), static_cast<float>(centreY), innerRadius, outerRadius,
                     colour);
}

EngineEffectSounds::EngineEffectSounds(CSound* explosion, CSound* blast, CSound* ecm)
    : explosion_(explosion), blast_(blast), ecm_(ecm) {}

void EngineEffectSounds::Play(EffectSound sound) {
    switch (sound) {
        case EffectSound::kExplosion:
            CSound::PostPlay(explosion_, 0);
            break;
        case EffectSound::kBlast:
            CSound::PostPlay(blast_, 0);
            break;
        case EffectSound::kEcm:
            CSound::PostPlay(ecm_, 0);
            break;
    }
}

}  // namespace skarn::client
