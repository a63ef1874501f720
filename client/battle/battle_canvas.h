#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/quad_batch.h"

namespace skarn::client {

using engine::IQuadBatch;
using engine::Rect;

// What the battle model draws and plays through. The battle scene wires these to the engine's
// sprite batches, label atlas, digits font, primitives and sounds; tests record them; a headless
// client leaves the silent defaults.

// Fleet-name labels (one cell per participant) and the small digits font under units.
class IUnitLabels {
public:
    virtual ~IUnitLabels() = default;
    virtual void AddFleetName(int cell, const std::string& text) = 0;
    virtual void RemoveFleetName(int cell) = 0;
    // The cell's label centred horizontally on x, its top at y.
    virtual void DrawFleetName(int cell, int x, int y) = 0;
    // Text of the digits font with its top-left corner at (x, y).
    virtual void DrawDigits(int x, int y, const std::string& text) = 0;
};

// The filled shapes of blasts, ECM pulses and supplies.
class IShapePainter {
public:
    virtual ~IShapePainter() = default;
    virtual void FillCircle(int centreX, int centreY, int radius, uint32_t colour) = 0;
    virtual void Ring(int centreX, int centreY, float innerRadius, float outerRadius, uint32_t colour) = 0;
};

enum class EffectSound { kExplosion, kBlast, kEcm };

class IEffectSounds {
public:
    virtual ~IEffectSounds() = default;
    // Plays the sound from the start of its sample.
    virtual void Play(EffectSound sound) = 0;
};

class NullQuadBatch final : public IQuadBatch {
public:
    int DrawRect(const Rect&, float, const Rect*, uint32_t, int) override { return 1; }
    int DrawRectRotated(const Rect&, float, const Rect*, uint32_t, int, int, int, int) override { return 1; }
};

class NullUnitLabels final : public IUnitLabels {
public:
    void AddFleetName(int, const std::string&) override {}
    void RemoveFleetName(int) override {}
    void DrawFleetName(int, int, int) override {}
    void DrawDigits(int, int, const std::string&) override {}
};

class NullShapePainter final : public IShapePainter {
public:
    void FillCircle(int, int, int, uint32_t) override {}
    void Ring(int, int, float, float, uint32_t) override {}
};

class NullEffectSounds final : public IEffectSounds {
public:
    void Play(EffectSound) override {}
};

// Where the model draws: the unit sheet batch, the minimap batch over the same sheet, the mask that
// gathers the sight discs, the labels, the shapes, and the sounds of effects. Never null: the
// defaults draw nothing.
struct BattleCanvas {
    IQuadBatch* units;
    IQuadBatch* minimap;
    IQuadBatch* sight;
    IUnitLabels* labels;
    IShapePainter* shapes;
    IEffectSounds* sounds;

    // Every target silent.
    static BattleCanvas Silent();
};

// A w x h rectangle whose centre is (centreX, centreY).
constexpr Rect CentredRect(int centreX, int centreY, int width, int height) {
    return {centreX - width / 2, centreY - height / 2, centreX - width / 2 + width,
            centreY - height / 2 + height};
}

}  // namespace skarn::client
