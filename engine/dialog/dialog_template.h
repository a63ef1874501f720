#pragma once

// A dialog described as data, the way a dialog resource describes it: a caption and size and its
// controls, each with an id, a kind, a rectangle and an initial text. Positions and sizes are in
// dialog units (1.5 pixels across, 1.625 pixels down); texts are CP932.

#include <cstdint>
#include <string>
#include <vector>

namespace skarn::engine {

namespace dialog {

enum class ControlKind {
    kStatic,    // a text
    kEdit,      // single- or multi-line edit
    kButton,    // push button
    kCombo,     // drop-down list of rows, one selected
    kList,      // list box of rows
    kCheck,     // automatic check box
    kRadio,     // automatic radio button; consecutive radio buttons form one group (see kGroupStart)
    kGroup,     // group box: a frame with its text at the top
    kTrackbar,  // horizontal slider over a range
};

// Control style flags.
inline constexpr uint32_t kDefaultButton = 1u << 0;    // push button drawn as the default one
inline constexpr uint32_t kMultiLine = 1u << 1;        // edit: several lines, Enter breaks lines
inline constexpr uint32_t kReadOnly = 1u << 2;         // edit: shown, selectable, not editable
inline constexpr uint32_t kDigitsOnly = 1u << 3;       // edit: typed characters other than 0-9 are refused
inline constexpr uint32_t kAlignCentre = 1u << 4;      // static text
inline constexpr uint32_t kAlignRight = 1u << 5;       // static text
inline constexpr uint32_t kTextLeft = 1u << 6;         // check box: text on the left of the box
inline constexpr uint32_t kDisabled = 1u << 7;         // starts disabled
inline constexpr uint32_t kHidden = 1u << 8;           // starts hidden
inline constexpr uint32_t kWhiteBackground = 1u << 9;  // read-only edit painted white instead of grey
inline constexpr uint32_t kChecked = 1u << 10;         // check box or radio button starts checked
inline constexpr uint32_t kGroupStart = 1u << 11;      // radio button: begins a new group

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::kStatic;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string text;
    uint32_t style = 0;
};

// A text painted onto the dialog's client area at a position in pixels.
struct PaintedText {
    int x = 0;
    int y = 0;
    std::string text;
    uint32_t colour = 0xFF000000;      // ARGB
    uint32_t background = 0x00000000;  // ARGB; alpha 0 paints no background
};

struct DialogTemplate {
    std::string caption;
    int width = 0;  // client area, dialog units
    int height = 0;
    bool centred = true;  // centred on the window; otherwise at (x, y) in dialog units
    int x = 0;
    int y = 0;
    // A bitmap file painted at the client area's top left, in pixels, under the painted texts and
    // the controls; empty for none. A file that does not load paints nothing.
    std::string backgroundBitmap;
    std::vector<PaintedText> paintedTexts;
    std::vector<ControlTemplate> controls;
};

// Dialog units to pixels.
constexpr int DialogUnitsToPixelsX(int units) {
    return units * 3 / 2;
}
constexpr int DialogUnitsToPixelsY(int units) {
    return units * 13 / 8;
}

}  // namespace dialog

}  // namespace skarn::engine
