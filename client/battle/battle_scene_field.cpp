#include "client/battle/battle_scene_field.h"

#include <cmath>

#include "engine/graphics/texture.h"

namespace skarn::client {

namespace battle_scene {

namespace {

constexpr int kGridLinesPerZoom = kFieldTextureSize / kGridSpacing;
constexpr uint32_t kTransparent = 0;
constexpr uint32_t kDiscColour = 0xffffffff;

}  // namespace

int SightDiscHalfWidth(int k) {
    const double ratio = static_cast<double>(k) / kSightRadius;
    return static_cast<int>(std::lround(kSightRadius * std::cos(std::asin(ratio))));
}

void PaintFieldGrid(CTexture& field, int zoom) {
    field.Fill(kFieldColour);
    for (int k = 0; k < kGridLinesPerZoom * zoom; ++k) {
        const int at = k * kGridSpacing / zoom;
        field.FillRect({at, 0, at + 1, kFieldTextureSize}, kGridColour);
        field.FillRect({0, at, kFieldTextureSize, at + 1}, kGridColour);
    }
    field.Update();
}

void PaintSightDisc(CTexture& disc) {
    disc.Fill(kTransparent);
    for (int k = 0; k < kSightRadius; ++k) {
        const int half = SightDiscHalfWidth(k);
        for (const int row : {kSightRadius - 1 - k, kSightRadius + k}) {
            disc.FillRect({kSightRadius - half, row, kSightRadius + half, row + 1}, kDiscColour);
        }
    }
    disc.Update();
}

}  // namespace battle_scene

}  // namespace skarn::client
