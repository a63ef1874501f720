#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "client/battle/battle_canvas.h"

namespace skarn::engine {
class CStringCache;
class CSound;
}  // namespace skarn::engine

namespace skarn::client {

using engine::CSound;
using engine::CStringCache;

class LabelAtlas;

// The battle canvas on the engine, for the battle scene. Participants enter and leave on the network
// thread, while textures may only change on the main thread: fleet-name changes wait in a queue until
// the next drawing of a fleet name or ApplyPending, both on the main thread.
class AtlasUnitLabels final : public IUnitLabels {
public:
    AtlasUnitLabels(LabelAtlas& fleetNames, CStringCache& digits);

    void AddFleetName(int cell, const std::string& text) override;
    void RemoveFleetName(int cell) override;
    void DrawFleetName(int cell, int x, int y) override;
    void DrawDigits(int x, int y, const std::string& text) override;
    // Renders the queued fleet-name changes into the atlas. Main thread.
    void ApplyPending();

private:
    struct Change {
        int cell;
        bool add;
        std::string text;
    };
    LabelAtlas& fleetNames_;
    CStringCache& digits_;
    std::mutex pendingLock_;
    std::vector<Change> pending_;
};

// Blast rings, ECM pulses and supplies with the engine's primitives; the scene brackets the draw list
// with CPrimitive::Begin and End.
class PrimitiveShapePainter final : public IShapePainter {
public:
    void FillCircle(int centreX, int centreY, int radius, uint32_t colour) override;
    void Ring(int centreX, int centreY, float innerRadius, float outerRadius, uint32_t colour) override;
};

// The three effect sounds; a null sound (sound turned off) stays silent.
class EngineEffectSounds final : public IEffectSounds {
public:
    EngineEffectSounds(CSound* explosion, CSound* blast, CSound* ecm);
    void Play(EffectSound sound) override;

private:
    CSound* explosion_;
    CSound* blast_;
    CSound* ecm_;
};

}  // namespace skarn::client
