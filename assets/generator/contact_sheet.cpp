/*
 * Arranges pictures in rows and renders them enlarged onto one sheet. A first pass only decides
 * positions and so finds the sheet's size; a second pass copies the pixels to those positions.
 */
#include "assets/generator/contact_sheet.h"

#include <algorithm>

namespace skarn::assets {

namespace {

constexpr int kScale = 2;
constexpr int kGap = 16;
constexpr int kRowWidth = 1100;
constexpr uint32_t kGround = 0xFF202428;
constexpr uint32_t kCheckLight = 0xFF6a6e74;
constexpr uint32_t kCheckDark = 0xFF50545a;
constexpr int kCheckSize = 8;

struct Placement {
    // Borrowed from the caller, whose pictures must outlive the call.
    const Picture* picture;
    int x;
    int y;
};

}  // namespace

Picture ContactSheet(const std::vector<const Picture*>& pictures, uint32_t colourKey) {
    std::vector<Placement> placements;
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    int width = 0;
    for (const Picture* picture : pictures) {
        const int w = picture->width * kScale;
        const int h = picture->height * kScale;
        // The x > kGap test lets a picture wider than the row stand alone instead of leaving an
        // empty row. Two pictures of 400 pixels take 800 each: the second would end at 832 + 800 +
        // 16 = 1648, past 1100, so it wraps.
        if (x > kGap && x + w + kGap > kRowWidth) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placements.push_back({picture, x, y});
        x += w + kGap;
        // x already includes the gap after the picture, which becomes the right margin.
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, h);
    }
    Picture sheet{width, y + rowHeight + kGap, {}};
    sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), kGround);
    for (const Placement& placement : placements) {
        const Picture& picture = *placement.picture;
        for (int py = 0; py < picture.height * kScale; ++py) {
            for (int px = 0; px < picture.width * kScale; ++px) {
                uint32_t pixel = picture.At(px / kScale, py / kScale);
                if (pixel == colourKey) {
                    pixel = ((px / kCheckSize + py / kCheckSize) % 2) == 0 ? kCheckLight : kCheckDark;
                }
                sheet.pixels[static_cast<size_t>((placement.y + py) * sheet.width + placement.x + px)] =
                    pixel;
            }
        }
    }
    return sheet;
}

}  // namespace skarn::assets
