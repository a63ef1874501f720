#pragma once

// Writes small Windows bitmap files for the picture loader to read.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace skarn::test {

// A 24-bit bitmap whose pixel (x, y) has the colour pixel(x, y) (0xRRGGBB); false when it cannot be written.
inline bool WriteBitmap(const std::filesystem::path& path, int width, int height,
                        const std::function<uint32_t(int, int)>& pixel) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_BGR24);
    if (surface == nullptr) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = pixel(x, y);
            row[x * 3 + 0] = static_cast<uint8_t>(colour);
            row[x * 3 + 1] = static_cast<uint8_t>(colour >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(colour >> 16);
        }
    }
    const bool written = SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return written;
}

}  // namespace skarn::test
