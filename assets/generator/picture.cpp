/*
 * Turns a painted layer of float colours into packed 0xAARRGGBB pixels and encodes those as image
 * files. Flattening happens first, either by mixing each pixel over a background or by a hard
 * choice between an opaque colour and a key. Both ways store the rows top first, which is the
 * order the writers expect. The writers drop the alpha byte and report failure through their bool
 * result.
 */
#include "assets/generator/picture.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "assets/generator/little_endian.h"

namespace skarn::assets {

namespace {

constexpr float kOpaqueCoverage = 0.5f;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kNearWhite = 0xFFFEFEFEu;

uint32_t ToArgb(const Colour& colour) {
    const auto channel = [](float value) {
        // Clamping comes before the scaling because a channel above 255 would spill into its
        // neighbour once shifted. Halves round up: 0.5 becomes 127.5 and then 128.
        return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return kOpaque | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

}  // namespace

Picture Flatten(const Layer& layer, Colour background) {
    Picture picture{layer.Width(), layer.Height(), {}};
    picture.pixels.reserve(static_cast<size_t>(layer.Width() * layer.Height()));
    for (int y = 0; y < layer.Height(); ++y) {
        for (int x = 0; x < layer.Width(); ++x) {
            const Colour& c = layer.At(x, y);
            // The alpha serves as the mixing weight, so the colour itself goes in with alpha 1.
            picture.pixels.push_back(ToArgb(Mix(background, c.WithAlpha(1.0f), c.a)));
        }
    }
    return picture;
}

Picture FlattenKeyed(const Layer& layer, uint32_t colourKey) {
    Picture picture{layer.Width(), layer.Height(), {}};
    picture.pixels.reserve(static_cast<size_t>(layer.Width() * layer.Height()));
    for (int y = 0; y < layer.Height(); ++y) {
        for (int x = 0; x < layer.Width(); ++x) {
            const Colour& c = layer.At(x, y);
            uint32_t pixel = colourKey;
            if (c.a >= kOpaqueCoverage) {
                pixel = ToArgb(c);
                // A painted colour equal to the key would be cut out along with the background, so
                // it moves to a close neighbour: with a key of 0xFFFFFFFF, white becomes
                // 0xFFFEFEFE. ToArgb sets the top byte to FF, so a key can match only if it
                // carries FF there too.
                if (pixel == colourKey) {
                    pixel = kNearWhite;
                }
            }
            picture.pixels.push_back(pixel);
        }
    }
    return picture;
}

bool WriteBmp(const std::filesystem::path& path, const Picture& picture) {
    constexpr uint32_t kFileHeaderSize = 14;
    constexpr uint32_t kInfoHeaderSize = 40;
    constexpr uint32_t kPixelsPerMetre = 2835;
    // Rounds three bytes per pixel up to a multiple of 4: a width of 5 gives 15 + 3 = 18, masked
    // down to 16, while a width of 4 stays at 12.
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(picture.height);
    std::vector<uint8_t> out;
    out.reserve(kFileHeaderSize + kInfoHeaderSize + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, kFileHeaderSize + kInfoHeaderSize + imageBytes);
    PutU32(out, 0);
    PutU32(out, kFileHeaderSize + kInfoHeaderSize);
    PutU32(out, kInfoHeaderSize);
    PutU32(out, static_cast<uint32_t>(picture.width));
    // A positive height declares the rows bottom-up, which is why the pixel loop below starts at
    // the last row.
    PutU32(out, static_cast<uint32_t>(picture.height));
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, imageBytes);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = picture.height - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t pixel = picture.At(x, y);
            out.push_back(static_cast<uint8_t>(pixel));
            out.push_back(static_cast<uint8_t>(pixel >> 8));
            out.push_back(static_cast<uint8_t>(pixel >> 16));
        }
        // Zero padding brings the row to exactly rowBytes, keeping the data in step with the sizes
        // already written to the headers.
        out.resize(rowStart + rowBytes, 0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open also leaves the stream in a failed state, so it ends here as false.
    return static_cast<bool>(file);
}

bool WritePng(const std::filesystem::path& path, const Picture& picture) {
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (const uint32_t pixel : picture.pixels) {
        rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<uint8_t>(pixel));
    }
    // These rows carry no padding, so the stride is exactly three bytes per pixel.
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, rgb.data(), picture.width * 3) != 0;
}

}  // namespace skarn::assets
