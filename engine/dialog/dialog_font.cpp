/*
 * Sets up how ImGui draws the dialogs: colours and spacing in ApplyClassicTheme, glyphs in
 * LoadDialogFont. The glyph ranges are found by decoding the possible CP932 codes and joining the
 * resulting characters into runs. Both functions change the current ImGui context, and the padding
 * and font set here are also what the text-fit checks in dialog_fit.cpp measure with.
 */
#include "engine/dialog/dialog_font.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text/encoding.h"
#include "engine/font/font_face.h"

namespace skarn::engine {

namespace dialog {

namespace {

// The face that stands in for the dialog font.
constexpr char kDialogFace[] = "MS Shell Dlg";

// Glyph ranges of every character CP932 can hold, so names and chat from the wire all show.
const std::vector<ImWchar>& Cp932GlyphRanges() {
    // Built once and kept for the life of the program, because ImGui stores the pointer to the
    // ranges and reads it when the atlas is built.
    static const std::vector<ImWchar> ranges = [] {
        std::vector<char32_t> characters;
        auto add = [&](unsigned code) {
            const auto character = skarn::text::Cp932CharToCodePoint(code);
            // Codes that decode to nothing are skipped, and so are control characters, which have
            // no glyph, and characters too large for a 16-bit ImWchar.
            if (character && *character >= 0x20 && *character <= 0xFFFF) {
                characters.push_back(*character);
            }
        };
        // Single bytes: ASCII and the half-width katakana up to 0xDF.
        for (unsigned single = 0x20; single <= 0xDF; ++single) {
            add(single);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            // These are single-byte codes, which cannot lead a pair.
            if (lead >= 0xA0 && lead <= 0xDF) {
                continue;
            }
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                // 0x7F is not a trail byte in CP932. Lead 0x82 with trail 0xA0 makes 0x82A0, which
                // decodes to U+3042.
                if (trail != 0x7F) {
                    add(lead * 256 + trail);
                }
            }
        }
        // CP932 encodes some characters twice and not in Unicode order. The run search below needs
        // ascending values without duplicates, since a repeated value would end a run early.
        std::sort(characters.begin(), characters.end());
        characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
        std::vector<ImWchar> result;
        // Each run becomes a first and last pair, both inclusive: 0x41, 0x42, 0x43, 0x50 gives
        // 0x41, 0x43, 0x50, 0x50. Here i is the start of a run and j its last member.
        for (size_t i = 0; i < characters.size();) {
            size_t j = i;
            while (j + 1 < characters.size() && characters[j + 1] == characters[j] + 1) {
                ++j;
            }
            result.push_back(static_cast<ImWchar>(characters[i]));
            result.push_back(static_cast<ImWchar>(characters[j]));
            i = j + 1;
        }
        // ImGui finds the end of the list by this zero.
        result.push_back(0);
        return result;
    }();
    return ranges;
}

// An opaque colour from components of 0 to 255.
ImVec4 Colour(int red, int green, int blue) {
    return ImVec4(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

}  // namespace

void ApplyClassicTheme() {
    // Fills in every colour, so it has to come before the single colours set below or it would
    // overwrite them.
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.ChildRounding = 0;
    style.FrameRounding = 0;
    style.PopupRounding = 0;
    style.ScrollbarRounding = 0;
    style.GrabRounding = 0;
    style.WindowBorderSize = 1;
    style.ChildBorderSize = 1;
    style.FrameBorderSize = 1;
    style.PopupBorderSize = 1;
    // The padding also enters the widths and heights that dialog_fit.cpp computes.
    style.FramePadding = ImVec2(3, 1);
    style.ItemSpacing = ImVec2(4, 3);
    style.WindowTitleAlign = ImVec2(0, 0.5f);
    ImVec4* colours = style.Colors;
    colours[ImGuiCol_Text] = Colour(0, 0, 0);
    colours[ImGuiCol_TextDisabled] = Colour(128, 128, 128);
    colours[ImGuiCol_WindowBg] = Colour(240, 240, 240);
    colours[ImGuiCol_ChildBg] = Colour(255, 255, 255);
    colours[ImGuiCol_PopupBg] = Colour(255, 255, 255);
    colours[ImGuiCol_Border] = Colour(160, 160, 160);
    colours[ImGuiCol_FrameBg] = Colour(255, 255, 255);
    // Hovered and active fields keep the plain white, so edits do not change colour under the
    // mouse.
    colours[ImGuiCol_FrameBgHovered] = Colour(255, 255, 255);
    colours[ImGuiCol_FrameBgActive] = Colour(255, 255, 255);
    colours[ImGuiCol_TitleBg] = Colour(191, 205, 219);
    colours[ImGuiCol_TitleBgActive] = Colour(153, 180, 209);
    colours[ImGuiCol_TitleBgCollapsed] = Colour(191, 205, 219);
    colours[ImGuiCol_Button] = Colour(225, 225, 225);
    colours[ImGuiCol_ButtonHovered] = Colour(229, 241, 251);
    colours[ImGuiCol_ButtonActive] = Colour(204, 228, 247);
    colours[ImGuiCol_CheckMark] = Colour(0, 0, 0);
    colours[ImGuiCol_SliderGrab] = Colour(0, 120, 215);
    colours[ImGuiCol_SliderGrabActive] = Colour(0, 84, 153);
    colours[ImGuiCol_Header] = Colour(204, 232, 255);
    colours[ImGuiCol_HeaderHovered] = Colour(204, 232, 255);
    colours[ImGuiCol_HeaderActive] = Colour(153, 209, 255);
}

// The text measurements read the first font of the atlas, so this must be the first font added.
void LoadDialogFont() {
    ImGuiIO& io = ImGui::GetIO();
    const std::string file = font::ResolveFontFile(kDialogFace);
    ImFontConfig config;
    // No oversampling and whole-pixel advances keep the small glyphs sharp.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    // An empty path is caught before ImGui tries to open it. The built-in font then takes its
    // place, so the atlas still has a font, though without Japanese glyphs.
    if (file.empty() || io.Fonts->AddFontFromFileTTF(file.c_str(), kDialogFontPixels, &config,
                                                     Cp932GlyphRanges().data()) == nullptr) {
        io.Fonts->AddFontDefault();
    }
}

}  // namespace dialog

}  // namespace skarn::engine
