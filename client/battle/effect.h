#pragma once

#include "client/battle/frame_timer.h"
#include "engine/graphics/quad_batch.h"

namespace skarn::client {

using engine::IQuadBatch;

// A short animation embedded in a unit: started by the unit, advanced by its Follow each frame, and
// drawn either by the unit (DrawAt) or from the battle's effect draw list (Draw).
class CEffect {
public:
    // steps animation steps of framesPerStep frames each (0 advances every frame).
    CEffect(int steps, int framesPerStep);
    virtual ~CEffect() = default;

    virtual void DrawAt(IQuadBatch& batch, int x, int y);
    virtual void Draw();
    virtual void Rewind();
    virtual void Start();
    virtual void Stop();

    // Stores the owner's view position, advances, and puts the effect on the draw list; true once the
    // effect has finished (it is then inactive and not drawn).
    bool Follow(int x, int y);

    bool Active() const { return pace_.running; }
    int Step() const { return step_.count; }
    int X() const { return x_; }
    int Y() const { return y_; }

protected:
    FrameTimer pace_;
    FrameTimer step_;
    int x_ = -100;
    int y_ = -100;
};

// A unit's explosion: six cells of six frames; plays the explosion sound.
class CEfcBomb final : public CEffect {
public:
    CEfcBomb();
    void DrawAt(IQuadBatch& batch, int x, int y) override;
    void Start() override;
};

// The orange blast ring of a bomb's arrival or a missile's hit.
class CEfcBomb3 final : public CEffect {
public:
    CEfcBomb3();
    void Draw() override;
    void Blast(int radius);

private:
    int radius_ = 0;
};

// The ECM pulse around a fleet; plays the ECM sound.
class CEfcECM final : public CEffect {
public:
    CEfcECM();
    void Draw() override;
    void Start() override;
};

// Dashes running from a firing fleet to its target: kind 0 beam, 1 railgun shot.
class CEfcLaser final : public CEffect {
public:
    CEfcLaser();
    // Drawn toward the target's view position (tx, ty).
    void DrawAt(IQuadBatch& batch, int tx, int ty) override;
    // A shot while the dashes still show continues them for 30 more steps instead of restarting.
    void Fire(int kind);
    int Kind() const { return kind_; }

private:
    int kind_ = 0;
};

// The green ring of a supply.
class CEfcSupply final : public CEffect {
public:
    CEfcSupply();
    void Draw() override;
};

}  // namespace skarn::client
