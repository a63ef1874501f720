#pragma once

// Sutherland-Hodgman clipping of a sprite triangle against a rectangle.

#include "engine/graphics/quad_batch.h"
#include "engine/sprite/sprite.h"

namespace skarn::engine {

// A triangle clipped by four edges has at most seven corners.
constexpr int kMaxClippedVertices = 7;

struct ClippedPolygon {
    SpriteVertex vertices[kMaxClippedVertices + 2];
    int count = 0;
};

// Clips against x >= left, x <= right, y >= top, y <= bottom in that order; a corner on an edge is inside.
ClippedPolygon ClipTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                            const Rect& clip);

}  // namespace skarn::engine
