/*
 * Paints the sheet of widget images: the leave button, then the radio images for zoom, line count,
 * numbers and commands. PaintUiSheet creates one Layer and passes it by reference, so the helpers
 * draw straight into it at the rectangles the layout gives. For a radio image, RadioFrames walks
 * the four looks, takes the colours from RadioPlate, has Plate fill the background and then draws
 * the text on top.
 */
#include <string>

#include "assets/generator/pictures.h"
#include "assets/generator/pixel_font.h"
#include "assets/generator/style.h"

namespace skarn::assets {

namespace {

namespace layout = sheet::ui;
using namespace style;

constexpr int kCommandTextSize = 11;

// The looks of a radio image, in the order its frames are stacked.
enum RadioLook { kNormal, kHover, kSelected, kSelectedHover };

struct PlateLook {
    Colour top;
    Colour bottom;
    Colour edge;
    Colour text;
};

// The look arrives as the loop index of RadioFrames, so the enum's values must keep matching the
// stacking order. The normal look and an out-of-range index both end in the default.
PlateLook RadioPlate(int look) {
    switch (look) {
        case kHover:
            return {kPanelMid.Scaled(1.35f), kPanelMid, kAccent, kTextLight};
        case kSelected:
            return {kAccentDeep.Scaled(1.25f), kAccentDeep.Scaled(0.8f), kAccentDeep.Scaled(1.5f),
                    kTextLight};
        case kSelectedHover:
            return {kAccent.Scaled(1.15f), kAccent.Scaled(0.8f), kTextLight.Scaled(0.95f), kPanelDark};
        default:
            return {kPanelMid, kPanelDark, kPanelEdge, kTextDim};
    }
}

// A bevelled plate with cut corners, its frame in the edge colour.
void Plate(Layer& sheet, const sheet::SheetRect& rect, const PlateLook& look) {
    const auto left = static_cast<float>(rect.left);
    const auto top = static_cast<float>(rect.top);
    const auto right = static_cast<float>(rect.right);
    const auto bottom = static_cast<float>(rect.bottom);
    constexpr float kCut = 2.0f;
    // Only the top left and bottom right corners are cut; the other two stay square. For a 16 by
    // 16 rectangle at 0,0 the outer shape runs from 2,0 to 16,0, down to 16,14, on to 14,16, then
    // to 0,16 and 0,2.
    const auto shape = [&](float inset) {
        return std::vector<Point>{
            {left + inset + kCut, top + inset},     {right - inset, top + inset},
            {right - inset, bottom - inset - kCut}, {right - inset - kCut, bottom - inset},
            {left + inset, bottom - inset},         {left + inset, top + inset + kCut}};
    };
    sheet.FillPolygon(shape(0.0f), Solid(look.edge));
    // Drawn second and one pixel further in, which leaves the first fill visible as the frame. The
    // gradient runs between this rectangle's own top and bottom, so each stacked frame gets the
    // full range.
    sheet.FillPolygon(shape(1.0f), LinearGradient({0, top}, {0, bottom}, look.top, look.bottom));
}

// Four looks of one image, its text in the outline font or, for numbers, the pixel font.
void RadioFrames(Layer& sheet, const Font* font, const sheet::SheetRect& first, const std::string& text) {
    for (int look = 0; look < layout::kRadioFrames; ++look) {
        const sheet::SheetRect rect = layout::Frame(first, look);
        const PlateLook plate = RadioPlate(look);
        Plate(sheet, rect, plate);
        const float centreX = static_cast<float>(rect.left) + static_cast<float>(rect.Width()) / 2.0f;
        const float centreY = static_cast<float>(rect.top) + static_cast<float>(rect.Height()) / 2.0f;
        // A null font selects the pixel font, which PaintUiSheet uses for the frames only 12 or 16
        // pixels wide.
        if (font != nullptr) {
            font->DrawCentred(sheet, text, centreX, centreY, kCommandTextSize, Solid(plate.text));
        } else {
            DrawPixelText(sheet, text, centreX, centreY, plate.text, plate.bottom.Scaled(0.6f));
        }
    }
}

// The leave button: a light steel plate (its label is drawn over it in black) with a red exit mark.
void LeaveButton(Layer& sheet) {
    // The text colours stay empty because nothing here reads them. The third look has its darker
    // colour at the top, so the plate seems pushed in.
    const PlateLook looks[layout::kButtonFrames] = {
        {Colour::FromArgb(0xffe4eaf4), Colour::FromArgb(0xffa9b5cb), Colour::FromArgb(0xff26324a), {}},
        {Colour::FromArgb(0xfff2f6fc), Colour::FromArgb(0xffbcc8dc), kAccentDeep, {}},
        {Colour::FromArgb(0xff9aa6bc), Colour::FromArgb(0xffcdd5e3), Colour::FromArgb(0xff26324a), {}},
    };
    for (int frame = 0; frame < layout::kButtonFrames; ++frame) {
        const sheet::SheetRect rect = layout::Frame(layout::kLeaveButton, frame);
        Plate(sheet, rect, looks[frame]);
        // The pressed frame moves the mark one pixel right and down: it spans x 3 to 5 in the
        // first two frames and 4 to 6 in the third.
        const float press = frame == 2 ? 1.0f : 0.0f;
        sheet.FillRect(static_cast<float>(rect.left) + 3 + press, static_cast<float>(rect.top) + 5 + press,
                       static_cast<float>(rect.left) + 5 + press, static_cast<float>(rect.bottom) - 5 + press,
                       Solid(Colour::FromArgb(0xffd8443c)));
    }
}

}  // namespace

Layer PaintUiSheet(const Font& font) {
    Layer sheet(layout::kWidth, layout::kHeight);
    LeaveButton(sheet);
    for (int index = 0; index < layout::kZoomLevels; ++index) {
        RadioFrames(sheet, nullptr, layout::ZoomRadio(index), "x" + std::to_string(index + 1));
    }
    for (int index = 0; index < layout::kLineCountChoices; ++index) {
        RadioFrames(sheet, nullptr, layout::LineCountRadio(index),
                    std::to_string(layout::kLineCounts[static_cast<size_t>(index)]));
    }
    for (int index = 0; index < layout::kNumbers; ++index) {
        RadioFrames(sheet, nullptr, layout::Number(index), std::to_string(index + 1));
    }
    // The order must follow layout::Command. A missing entry would still compile, as a null
    // pointer that must not be turned into a std::string.
    const char* const commands[layout::kCommands] = {"WEAPON 1", "WEAPON 2", "LAUNCH", "RECALL"};
    for (int index = 0; index < layout::kCommands; ++index) {
        RadioFrames(sheet, &font, layout::Command(index), commands[index]);
    }
    return sheet;
}

}  // namespace skarn::assets
