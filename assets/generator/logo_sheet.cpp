/*
 * Paints the sheet that holds the titled header plates and the two parts of a gauge. Positions
 * come from the shared sheet layout, and each helper paints inside the rectangle given there, so
 * the layout stays the single source of coordinates. The layer starts clear, and whatever is left
 * unpainted stays clear for the later keying.
 */
#include "assets/generator/pictures.h"
#include "assets/generator/style.h"

namespace skarn::assets {

namespace {

namespace layout = sheet::logo;
using namespace style;

void Header(Layer& sheet, const Font& font, const sheet::SheetRect& rect, const char* title) {
    const auto left = static_cast<float>(rect.left);
    const auto top = static_cast<float>(rect.top);
    const auto right = static_cast<float>(rect.right);
    const auto bottom = static_cast<float>(rect.bottom);
    // The plate's upper right corner is cut off diagonally by 6 pixels. The gradient's two points
    // differ only in x, so their y of 0 has no effect on the colour.
    sheet.FillPolygon({{left, top + 2},
                       {right - 8, top + 2},
                       {right - 2, top + 8},
                       {right - 2, bottom - 2},
                       {left, bottom - 2}},
                      LinearGradient({left, 0}, {right, 0}, kPanelMid, kPanelDark));
    sheet.FillRect(left, top + 2, left + 3, bottom - 2, Solid(kAccent));
    sheet.FillRect(left + 3, bottom - 3, right - 2, bottom - 2, Solid(kAccentDeep));
    font.Draw(sheet, title, rect.left + 8, rect.top + 14, 12, Solid(kTextLight), 1);
}

void GaugeFrame(Layer& sheet) {
    const sheet::SheetRect& r = layout::kGaugeFrame;
    const auto left = static_cast<float>(r.left);
    const auto top = static_cast<float>(r.top);
    const auto right = static_cast<float>(r.right);
    const auto bottom = static_cast<float>(r.bottom);
    sheet.FillRect(left, top, right, bottom, Solid(Colour::FromArgb(0xff8aa0c0)));
    // Painting a second rectangle one pixel smaller on each side leaves the first visible as a
    // one-pixel border.
    sheet.FillRect(left + 1, top + 1, right - 1, bottom - 1, Solid(Colour::FromArgb(0xff08101c)));
    // Ticks start at 16 and stop short of the width, so none falls on the left or right border: a
    // width of 64 would give ticks at 16, 32 and 48.
    for (int tick = 16; tick < r.Width(); tick += 16) {
        const float x = left + static_cast<float>(tick);
        sheet.FillRect(x, top + 1, x + 1, bottom - 1, Solid(Colour::FromArgb(0xff1e2c44)));
    }
}

// Drawn over the frame and cut at the level: its outer pixels stay clear so the frame's border shows.
void GaugeFill(Layer& sheet) {
    const sheet::SheetRect& r = layout::kGaugeFill;
    const auto left = static_cast<float>(r.left) + 1;
    const auto top = static_cast<float>(r.top) + 1;
    const auto right = static_cast<float>(r.right) - 1;
    const auto bottom = static_cast<float>(r.bottom) - 1;
    sheet.FillRect(left, top, right, bottom,
                   LinearGradient({left, 0}, {right, 0}, kAccentDeep, Colour::FromArgb(0xff7dffb0)));
    sheet.FillRect(left, top, right, top + 3, Solid(kTextLight.WithAlpha(0.35f)));
    // Thin dark stripes every 4 pixels, starting 3 in, split the fill into bars 3 pixels wide with
    // 1 pixel between them.
    for (float x = left + 3; x < right; x += 4) {
        sheet.FillRect(x, top, x + 1, bottom, Solid(kPanelDark.WithAlpha(0.45f)));
    }
}

}  // namespace

Layer PaintLogoSheet(const Font& font) {
    Layer sheet(layout::kWidth, layout::kHeight);
    // The array is sized by the layout. Raising kHeaders without adding titles would leave null
    // entries that are passed on to Header, while lowering it below four stops the build.
    const char* const titles[layout::kHeaders] = {"ATTACK", "SEARCH", "SPEED", "FLEETS"};
    for (int index = 0; index < layout::kHeaders; ++index) {
        Header(sheet, font, layout::Header(index), titles[index]);
    }
    GaugeFrame(sheet);
    GaugeFill(sheet);
    return sheet;
}

}  // namespace skarn::assets
