/*
 * Turns a frame of ARGB words into RGBA bytes and writes them as a PNG through stb_image_write,
 * whose implementation is compiled in here with static linkage. The environment variable is both
 * the target directory and the on switch, and it is read again on every call.
 */
#include "engine/graphics/screenshot.h"

#include <cstdio>
#include <cstdlib>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace skarn::engine {

const char* ScreenshotDirectory() {
    const char* directory = std::getenv("SKARN_SCREENSHOT_DIR");
    return directory != nullptr && directory[0] != '\0' ? directory : nullptr;
}

bool WriteScreenshot(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) {
    const char* directory = ScreenshotDirectory();
    // The product is taken in size_t so that large sizes do not overflow int; an exact match keeps
    // the loop and the PNG writer inside the buffers.
    if (directory == nullptr || width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return false;
    }
    // The name comes from the program or a test, never from outside; keep it a plain file name anyway.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        return false;
    }
    std::vector<unsigned char> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Shifts work on values, so machine byte order does not matter: 0x80112233 becomes 11 22
        // 33 FF, its own alpha dropped.
        rgba[i * 4 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(pixels[i]);
        rgba[i * 4 + 3] = 0xFF;
    }
    const std::string path = std::string(directory) + "/" + name + ".png";
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        std::fprintf(stderr, "graphics: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace skarn::engine
