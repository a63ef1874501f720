#pragma once

namespace skarn::engine {

// Puts the dialog host into the running application: its dialogs are drawn over every frame, take
// the window's input first, run their procedures and queued tasks in the message pump, and
// CApplication::ShowMessage shows its boxes. Main thread, once the window exists.

namespace dialog {

void AttachDialogHost();
// Before the window goes: the host draws nothing more and message boxes fall back to the engine's.
void DetachDialogHost();

}  // namespace dialog

}  // namespace skarn::engine
