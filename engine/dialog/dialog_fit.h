#pragma once

// Whether texts show whole where the dialogs put them, measured at the dialog font and laid out as
// the renderer lays them out. Needs the attached dialog host (its font).

#include <string_view>

#include "engine/dialog/dialog_template.h"

namespace skarn::engine::dialog {

// The text (CP932) in the control's rectangle; an edit's text counts as a read-only log's.
bool TextFitsControl(const ControlTemplate& control, std::string_view cp932);
// The caption in the title bar, beside its close box.
bool CaptionFitsDialog(const DialogTemplate& dialog);

}  // namespace skarn::engine::dialog
