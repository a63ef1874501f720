#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/generator/layer.h"

namespace skarn::assets {

// Opaque 0xAARRGGBB pixels, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Flattens a layer over a background colour.
Picture Flatten(const Layer& layer, Colour background);
// Flattens a sprite sheet: pixels at least half covered become opaque colours (never the key), the rest
// the colour key, so that edges stay hard when the key is cut out.
Picture FlattenKeyed(const Layer& layer, uint32_t colourKey);

// A 24-bit Windows bitmap, bottom-up rows padded to 4 bytes.
bool WriteBmp(const std::filesystem::path& path, const Picture& picture);
bool WritePng(const std::filesystem::path& path, const Picture& picture);

}  // namespace skarn::assets
