#pragma once

// The field texture the battle scene paints at run time, with its grid, which scrolls by wrap-around,
// and the shape of the sight disc: a 256 x 256 picture drawn 256 / zoom pixels wide.

#include <cstdint>

namespace skarn::engine {
class CTexture;
}  // namespace skarn::engine

namespace skarn::client {

using engine::CTexture;

namespace battle_scene {

inline constexpr int kFieldTextureSize = 512;
inline constexpr uint32_t kFieldColour = 0xff282840;
inline constexpr uint32_t kGridColour = 0xff60c8c8;
// The grid marks every 64 field units.
inline constexpr int kGridSpacing = 64;
inline constexpr int kSightTextureSize = 256;
inline constexpr int kSightRadius = 128;

// Half the width of the disc's rows 127 - k and 128 + k: 128 cos(asin(k / 128)), rounded.
int SightDiscHalfWidth(int k);
// Fills the field colour and draws 8 x zoom lines each way, 64 / zoom pixels apart.
void PaintFieldGrid(CTexture& field, int zoom);

}  // namespace battle_scene

}  // namespace skarn::client
