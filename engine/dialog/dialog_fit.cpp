/*
 * Predicts whether a text will be cut off by adding the space a control spends on padding, boxes
 * and scroll bars to the measured text and comparing the sum with the control's pixel size.
 * Template sizes are in dialog units and are converted first. Measurements use the first font in
 * the atlas and the current ImGui style, so both must be set up before any call.
 */
#include "engine/dialog/dialog_fit.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "common/text/encoding.h"

namespace skarn::engine::dialog {
namespace {

// The group box's text starts this far in and is framed by this much on each side.
constexpr float kGroupTextInset = 8.0f;
constexpr float kGroupTextMargin = 2.0f;

// ImGui measures UTF-8, hence the conversion from CP932. A wrap width of 0 leaves the text
// unwrapped.
ImVec2 TextSize(std::string_view cp932, float wrapWidth = 0.0f) {
    const std::string utf8 = text::Cp932ToUtf8ForDisplay(cp932);
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, wrapWidth, utf8.c_str(), utf8.c_str() + utf8.size());
}

float FontSize() {
    return ImGui::GetIO().Fonts->Fonts[0]->FontSize;
}

// Height of a one-line framed item at the dialog font, whichever font is current: 13 + 2 * 1 = 15
// with the classic theme.
float FrameHeight() {
    return FontSize() + ImGui::GetStyle().FramePadding.y * 2;
}

}  // namespace

bool TextFitsControl(const ControlTemplate& control, std::string_view cp932) {
    if (cp932.empty()) {
        return true;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const auto width = static_cast<float>(DialogUnitsToPixelsX(control.width));
    const auto height = static_cast<float>(DialogUnitsToPixelsY(control.height));
    switch (control.kind) {
        case ControlKind::kStatic: {
            // A label wraps at its own width, so the height decides whether all its lines show.
            const ImVec2 size = TextSize(cp932, width);
            return size.x <= width && size.y <= height;
        }
        case ControlKind::kEdit: {
            // A single-line edit does not wrap and needs only its width checked.
            if ((control.style & kMultiLine) == 0) {
                return TextSize(cp932).x + style.FramePadding.x * 2 <= width;
            }
            // A log keeps a line's height spare, and its scroll bar shows once it is full.
            const float inner = width - style.WindowPadding.x * 2 - style.ScrollbarSize;
            // A height of 60 at font size 13 holds 4 whole lines and leaves 3 for text. At least
            // one line is allowed however low the control is. The extra pixel in the comparison
            // absorbs rounding.
            const float lines = std::max(1.0f, std::floor(height / FontSize()) - 1);
            return TextSize(cp932, inner).y <= lines * FontSize() + 1;
        }
        case ControlKind::kButton:
            return TextSize(cp932).x + style.FramePadding.x * 2 <= width;
        case ControlKind::kCheck:
        case ControlKind::kRadio: {
            // The check or radio mark is a square as wide as a frame is high; the gap after it
            // counts only when the text stands to its right.
            const float box =
                (control.style & kTextLeft) != 0 ? FrameHeight() : FrameHeight() + style.ItemInnerSpacing.x;
            return TextSize(cp932).x + box <= width;
        }
        case ControlKind::kGroup:
            return kGroupTextInset + TextSize(cp932).x + kGroupTextMargin <= width;
        case ControlKind::kCombo:
        case ControlKind::kList:
            // The square of frame height is room beside the text, as for a combo's arrow. With the
            // classic theme the text needs 15 + 2 * 3 = 21 pixels more than its own width.
            return TextSize(cp932).x + FrameHeight() + style.FramePadding.x * 2 <= width;
        case ControlKind::kTrackbar:
            return true;
    }
    return true;
}

bool CaptionFitsDialog(const DialogTemplate& dialog) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const auto width = static_cast<float>(DialogUnitsToPixelsX(dialog.width));
    // The close box takes one font size and a gap from the title bar.
    return TextSize(dialog.caption).x + style.FramePadding.x * 2 + FontSize() + style.ItemInnerSpacing.x <=
           width;
}

}  // namespace skarn::engine::dialog
