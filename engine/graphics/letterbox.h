#pragma once

// Where the game's fixed-size picture sits in a window of any size: scaled as large as fits with
// its aspect kept, centred, with bars around it; and window points mapped back into the picture.

#include <algorithm>
#include <cmath>
#include <optional>

namespace skarn::engine {

// Window pixels, top-left origin.
struct PictureBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct PicturePoint {
    int x = 0;
    int y = 0;
};

inline PictureBox FitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        return {0, 0, std::max(windowWidth, 0), std::max(windowHeight, 0)};
    }
    const double scale = std::min(static_cast<double>(windowWidth) / pictureWidth,
                                  static_cast<double>(windowHeight) / pictureHeight);
    const int width = std::clamp(static_cast<int>(std::lround(pictureWidth * scale)), 1, windowWidth);
    const int height = std::clamp(static_cast<int>(std::lround(pictureHeight * scale)), 1, windowHeight);
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// Whether the picture is shown at a whole multiple of its size (then nearest filtering keeps it sharp).
inline bool IsWholeScale(const PictureBox& box, int pictureWidth, int pictureHeight) {
    return pictureWidth > 0 && pictureHeight > 0 && box.width % pictureWidth == 0 &&
           box.height % pictureHeight == 0 && box.width / pictureWidth == box.height / pictureHeight;
}

// The picture pixel under a window point, clamped to the picture; empty when the point lies on a bar.
inline std::optional<PicturePoint> WindowToPicture(const PictureBox& box, int pictureWidth, int pictureHeight,
                                                   int x, int y, bool clampToPicture = false) {
    const bool inside = x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
    if ((!inside && !clampToPicture) || box.width <= 0 || box.height <= 0) {
        return std::nullopt;
    }
    const auto map = [](int position, int start, int length, int size) {
        const long long scaled = (static_cast<long long>(position) - start) * size;
        const long long mapped = scaled >= 0 ? scaled / length : -((-scaled + length - 1) / length);
        return std::clamp(static_cast<int>(mapped), 0, size - 1);
    };
    return PicturePoint{map(x, box.left, box.width, pictureWidth),
                        map(y, box.top, box.height, pictureHeight)};
}

// The window point of a picture point's top-left corner.
inline PicturePoint PictureToWindow(const PictureBox& box, int pictureWidth, int pictureHeight, int x,
                                    int y) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return {x, y};
    }
    return {box.left + static_cast<int>(static_cast<long long>(x) * box.width / pictureWidth),
            box.top + static_cast<int>(static_cast<long long>(y) * box.height / pictureHeight)};
}

}  // namespace skarn::engine
