#pragma once

#include <cstdint>

namespace skarn::engine {

// A rectangle in pixels, right and bottom exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What the game draws its sprites through: the engine's sprite batch in the game, a recorder in tests.
class IQuadBatch {
public:
    virtual ~IQuadBatch() = default;

    // One quad from sources[0..stages-1]; returns 0 when the depth is outside 0..65535, else 1.
    virtual int DrawRect(const Rect& destination, float depth, const Rect* sources, uint32_t colour,
                         int stages) = 0;
    // The quad turned by angle (65536 a turn, clockwise on screen) about (left + centreX, top + centreY).
    virtual int DrawRectRotated(const Rect& destination, float depth, const Rect* sources, uint32_t colour,
                                int angle, int centreX, int centreY, int stages) = 0;
};

}  // namespace skarn::engine
