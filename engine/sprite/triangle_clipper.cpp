/*
 * Cuts a triangle down to the part inside a rectangle. ClipTriangle first counts the corners
 * inside each edge to settle the plain cases, then passes the polygon through ClipAgainst edge by
 * edge, each pass working on the result of the one before. The corners keep their winding order,
 * which lets the caller split the result into a fan, and a count of 0 means nothing is left.
 */
#include "engine/sprite/triangle_clipper.h"

#include "common/debug/assert.h"

namespace skarn::engine {

namespace {

enum class Edge { kLeft, kRight, kTop, kBottom };

// Left and right limit x, top and bottom limit y; y grows downwards, so top is the smaller value.
float Coordinate(const SpriteVertex& vertex, Edge edge) {
    return edge == Edge::kLeft || edge == Edge::kRight ? vertex.x : vertex.y;
}

bool Inside(const SpriteVertex& vertex, Edge edge, float limit) {
    switch (edge) {
        case Edge::kLeft:
            return vertex.x >= limit;
        case Edge::kRight:
            return vertex.x <= limit;
        case Edge::kTop:
            return vertex.y >= limit;
        case Edge::kBottom:
            return vertex.y <= limit;
    }
    return true;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Colour channels are interpolated one by one and truncated.
uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto from = static_cast<float>((a >> shift) & 0xFF);
        const auto to = static_cast<float>((b >> shift) & 0xFF);
        // Taken channel by channel, nothing carries into a neighbour: 255 to 0 at t = 0.25 gives
        // 191.25, stored as 191.
        const auto channel = static_cast<uint32_t>(static_cast<int>(Lerp(from, to, t))) & 0xFF;
        result |= channel << shift;
    }
    return result;
}

SpriteVertex Intersect(const SpriteVertex& a, const SpriteVertex& b, Edge edge, float limit) {
    const float from = Coordinate(a, edge);
    // The two ends lie on different sides of the edge, so the divisor is not 0. From x = -10 to 30
    // with limit 0, t is 10 / 40 = 0.25.
    const float t = (limit - from) / (Coordinate(b, edge) - from);
    SpriteVertex result;
    result.x = Lerp(a.x, b.x, t);
    result.y = Lerp(a.y, b.y, t);
    result.z = Lerp(a.z, b.z, t);
    result.rhw = Lerp(a.rhw, b.rhw, t);
    result.colour = LerpColour(a.colour, b.colour, t);
    for (int stage = 0; stage < 4; ++stage) {
        result.u[stage] = Lerp(a.u[stage], b.u[stage], t);
        result.v[stage] = Lerp(a.v[stage], b.v[stage], t);
    }
    // The clipped axis lies exactly on the edge.
    (edge == Edge::kLeft || edge == Edge::kRight ? result.x : result.y) = limit;
    return result;
}

void ClipAgainst(ClippedPolygon& polygon, Edge edge, float limit) {
    ClippedPolygon output;
    for (int i = 0; i < polygon.count; ++i) {
        const SpriteVertex& current = polygon.vertices[i];
        const SpriteVertex& previous = polygon.vertices[(i + polygon.count - 1) % polygon.count];
        const bool currentInside = Inside(current, edge, limit);
        const bool previousInside = Inside(previous, edge, limit);
        // The crossing goes in before the current corner to keep the order. With A and B inside
        // and C outside, the output is the crossing on CA, then A, B and the crossing on BC: four
        // corners.
        if (currentInside != previousInside) {
            output.vertices[output.count++] = Intersect(previous, current, edge, limit);
        }
        if (currentInside) {
            output.vertices[output.count++] = current;
        }
    }
    SKARN_ASSERT(output.count <= kMaxClippedVertices, "each edge adds at most one corner to a triangle");
    polygon = output;
}

int CornersInside(const ClippedPolygon& triangle, Edge edge, float limit) {
    int corners = 0;
    // Looks at exactly three corners, so it holds only for the triangle before the first pass.
    for (int i = 0; i < 3; ++i) {
        corners += Inside(triangle.vertices[i], edge, limit) ? 1 : 0;
    }
    return corners;
}

}  // namespace

ClippedPolygon ClipTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                            const Rect& clip) {
    ClippedPolygon polygon;
    polygon.vertices[0] = a;
    polygon.vertices[1] = b;
    polygon.vertices[2] = c;
    polygon.count = 3;
    const std::pair<Edge, int> edges[] = {{Edge::kLeft, clip.left},
                                          {Edge::kRight, clip.right},
                                          {Edge::kTop, clip.top},
                                          {Edge::kBottom, clip.bottom}};
    // Most sprites lie wholly inside the clip or wholly beyond one edge, which the passes would
    // give back unchanged or empty.
    bool inside = true;
    for (const auto& [edge, limit] : edges) {
        const int corners = CornersInside(polygon, edge, static_cast<float>(limit));
        if (corners == 0) {
            polygon.count = 0;
            return polygon;
        }
        inside = inside && corners == 3;
    }
    if (inside) {
        return polygon;
    }
    for (const auto& [edge, limit] : edges) {
        // The passes can still empty a triangle that no single edge ruled out, such as one lying
        // diagonally past a corner of the rectangle.
        if (polygon.count == 0) {
            break;
        }
        ClipAgainst(polygon, edge, static_cast<float>(limit));
    }
    return polygon;
}

}  // namespace skarn::engine
