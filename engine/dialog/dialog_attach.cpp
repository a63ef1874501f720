/*
 * Connects the dialog host to the application's event, pump, overlay and message box hooks, and
 * takes it off again. The handles of the hooks live in one static Attachment, which also tells
 * whether the host is attached. BoxFrame is handed to the renderer as the frame step for message
 * boxes opened on the main thread.
 */
#include "engine/dialog/dialog_attach.h"

#include <string>

#include "common/time/millisecond_clock.h"
#include "engine/app/platform.h"
#include "engine/dialog/dialog_host.h"
#include "engine/dialog/dialog_renderer.h"
#include "engine/graphics/graphics.h"

namespace skarn::engine {

namespace dialog {

namespace {

// Pacing of the nested loop of a message box on the main thread.
constexpr uint32_t kBoxFrameMilliseconds = 16;

// Zero means not registered. The overlay handle, set last of the three, doubles as the attached
// flag.
struct Attachment {
    skarn::engine::CallbackHandle observer = 0;
    skarn::engine::CallbackHandle pump = 0;
    skarn::engine::CallbackHandle overlay = 0;
};

Attachment& TheAttachment() {
    static Attachment attachment;
    return attachment;
}

// One turn of that loop; false, when the pump reports the end, breaks it off before another frame
// is presented.
bool BoxFrame() {
    if (!skarn::engine::PumpMessages()) {
        return false;
    }
    CGraphics::Present();
    skarn::SleepMilliseconds(kBoxFrameMilliseconds);
    return true;
}

}  // namespace

void AttachDialogHost() {
    Attachment& attachment = TheAttachment();
    if (attachment.overlay != 0 || skarn::engine::GetSdlWindow() == nullptr) {
        return;
    }
    // The renderer comes first because the hooks below rely on it for input and drawing.
    AttachRenderer(skarn::engine::GetSdlWindow(), skarn::engine::GetGlContext(), BoxFrame);
    attachment.observer =
        skarn::engine::AddEventObserver([](const SDL_Event& event) { return HandleEvent(event); });
    attachment.pump = skarn::engine::AddPumpCallback([] { DialogHost().Pump(); });
    attachment.overlay = skarn::engine::AddOverlay([] { DrawDialogs(); });
    skarn::engine::SetMessageBoxHandler([](unsigned style, const char* caption, const char* text) {
        // The handler receives the caption before the text, while the host takes the text first.
        return DialogHost().MessageBox(kNoDialog, text, caption, style);
    });
}

void DetachDialogHost() {
    Attachment& attachment = TheAttachment();
    if (attachment.overlay == 0) {
        return;
    }
    // Hooks go in the reverse order of attaching, and the renderer last, so no hook can still call
    // into it.
    skarn::engine::SetMessageBoxHandler(nullptr);
    skarn::engine::RemoveOverlay(attachment.overlay);
    skarn::engine::RemovePumpCallback(attachment.pump);
    skarn::engine::RemoveEventObserver(attachment.observer);
    // Clearing the handles lets AttachDialogHost run again later.
    attachment = Attachment{};
    DetachRenderer();
}

}  // namespace dialog

}  // namespace skarn::engine
