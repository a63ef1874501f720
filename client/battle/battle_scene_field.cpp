/*
 * Computes the outline of the round sight picture and paints the scrolling grid background;
 * neither function keeps state.
 */
#include "client/battle/battle_scene_field.h"

#include <cmath>

#include "engine/graphics/texture.h"

namespace skarn::client {

namespace battle_scene {

namespace {

constexpr int kGridLinesPerZoom = kFieldTextureSize / kGridSpacing;

}  // namespace

int SightDiscHalfWidth(int k) {
    const double ratio = static_cast<double>(k) / kSightRadius;
    return static_cast<int>(std::lround(kSightRadius * std::cos(std::asin(ratio))));
}

void PaintFieldGrid(CTexture& field, int zoom) {
    field.Fill(kFieldColour);
    for (int k = 0; k < kGridLinesPerZoom * zoom; ++k) {
        // Multiplying before dividing keeps rounding errors from adding up: at zoom 3 the lines
        // fall at 0, 21, 42, 64.
        const int at = k * kGridSpacing / zoom;
        field.FillRect({at, 0, at + 1, kFieldTextureSize}, kGridColour);
        field.FillRect({0, at, kFieldTextureSize, at + 1}, kGridColour);
    }
    field.Update();
}

}  // namespace battle_scene

}  // namespace skarn::client
