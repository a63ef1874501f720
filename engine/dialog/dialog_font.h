#pragma once

namespace skarn::engine {

// The look of the host's dialogs: a light, classic theme and the dialog face, IPAPGothic at the
// size of an 8-point dialog font, with every character that CP932 holds.

namespace dialog {

// Pixels of the dialog font's line, as an 8-point dialog font has at 96 dots per inch.
inline constexpr float kDialogFontPixels = 13.0f;

// Needs a current Dear ImGui context.
void ApplyClassicTheme();
void LoadDialogFont();

}  // namespace dialog

}  // namespace skarn::engine
