#pragma once

// The host's data: open dialogs with their controls, the cross-thread task queue and the user's
// actions that wait for the message pump. Shared by the host's model, its renderer and its event
// handling; everything but the queue belongs to the main thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/dialog/dialog_host.h"

namespace skarn::engine {

namespace dialog {

// Bytes an edit takes from the user unless SetTextLimit says otherwise.
inline constexpr size_t kDefaultTextLimit = 30000;

struct ScreenRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

struct Control {
    ControlTemplate definition;
    std::string text;  // CP932, the control's text as code reads it
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    int radioGroup = -1;            // index of the first radio button of its group
    std::vector<std::string> rows;  // CP932
    int selection = -1;
    int rangeMin = 0;
    int rangeMax = 100;
    int position = 0;
    size_t limit = kDefaultTextLimit;
    Procedure filter = nullptr;
    // The UTF-8 copy that the widget edits; rebuilt from text when code changed it.
    std::string editBuffer;
    bool editBufferStale = true;
    bool pushToWidget = false;  // the widget, while it has the focus, takes the new text too
    bool scrollToEnd = false;
    ScreenRect drawn;  // where the control was drawn last, in window pixels
};

struct Dialog {
    Handle handle = kNoDialog;
    Handle owner = kNoDialog;
    Procedure procedure = nullptr;
    std::string caption;  // CP932
    bool visible = true;
    bool destroying = false;
    DialogTemplate layout;  // size, position, background and painted texts
    std::vector<Control> controls;
    int focusRequest = 0;  // id of a control to give the keyboard focus on the next frame
    // Message boxes are host dialogs too; their buttons answer them.
    bool messageBox = false;
    uint32_t boxStyle = 0;
    std::shared_ptr<int> answer;
    unsigned backgroundTexture = 0;
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    bool backgroundLoaded = false;
    ScreenRect drawn;

    Control* Find(int id);
};

// A user's action, delivered to the dialog's procedure by the pump.
struct Notification {
    Handle dialog = kNoDialog;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

struct PendingTask {
    std::function<void()> run;
    bool started = false;
    bool done = false;
};

struct CDialogHost::State {
    std::thread::id mainThread = std::this_thread::get_id();
    std::map<Handle, Dialog> dialogs;  // in creation order, which is also the drawing order
    Handle nextHandle = 1;
    std::deque<Notification> notifications;
    bool shiftHeld = false;
    bool filtering = false;
    // The edit that has the keyboard focus, as the last frame left it.
    Handle focusedDialog = kNoDialog;
    int focusedControl = 0;
    // Runs one frame of the main loop (pump and draw) for a message box shown on the main thread;
    // false when the program is closing. Null while no window exists.
    std::function<bool()> framePump;
    // Textures of destroyed dialogs, freed by the renderer with the graphics context current.
    std::vector<unsigned> texturesToFree;

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<std::shared_ptr<PendingTask>> tasks;
    bool abandoned = false;

    bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }
    Dialog* Find(Handle handle);
    Control* Find(Handle handle, int id);
};

// Whether Shift is held now, from the window system.
bool CurrentShiftState();

}  // namespace dialog

}  // namespace skarn::engine
