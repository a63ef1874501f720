#pragma once

// The dialog host: keeps every open dialog as data (controls by id with their text, check, rows,
// selection, range, visibility and enabled state), draws them in the game window, and tells each
// dialog's procedure what the user did (dialog_types.h). Message boxes are modal dialogs of the host.
//
// Threads: the host belongs to the main thread. Every operation below may still be called from any
// thread: off the main thread it is carried out by the main thread during its message pump and the
// caller waits for it (a synchronous send), or, for Post, does not wait. Once the program quits the
// host is abandoned: waiting callers return at once with a default value (empty text, 0, false,
// kNoAnswer). Never call it while holding a lock that the main thread may want.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/dialog/dialog_template.h"
#include "engine/dialog/dialog_types.h"

namespace skarn::engine {

namespace dialog {

class CDialogHost {
public:
    CDialogHost();
    ~CDialogHost();
    CDialogHost(const CDialogHost&) = delete;
    CDialogHost& operator=(const CDialogHost&) = delete;

    // Creates a modeless dialog owned by owner (kNoDialog: the main window) and sends kInitDialog
    // with initParam before returning. Destroying an owner destroys the dialogs it owns first.
    Handle Create(const DialogTemplate& dialogTemplate, Handle owner, Procedure procedure,
                  intptr_t initParam = 0);
    // Sends kDestroy, then removes the dialog; the dialogs it owns go first.
    void Destroy(Handle dialog);
    bool Exists(Handle dialog);
    void SetCaption(Handle dialog, const std::string& caption);
    std::string GetCaption(Handle dialog);
    void ShowDialog(Handle dialog, bool visible);

    // Controls. Texts are CP932. An unknown dialog or id does nothing and reads as empty or 0.
    std::string GetText(Handle dialog, int id);
    size_t GetTextLength(Handle dialog, int id);
    void SetText(Handle dialog, int id, const std::string& text);
    // Puts the caret at the end of an edit and inserts the text there; the edit scrolls to the end.
    void AppendText(Handle dialog, int id, const std::string& text);
    // Most bytes an edit takes from the user (typing and pasting); texts set by code are not cut.
    void SetTextLimit(Handle dialog, int id, size_t bytes);
    void EnableControl(Handle dialog, int id, bool enabled);
    bool IsControlEnabled(Handle dialog, int id);
    void ShowControl(Handle dialog, int id, bool visible);
    bool IsControlVisible(Handle dialog, int id);
    void SetChecked(Handle dialog, int id, bool checked);
    bool IsChecked(Handle dialog, int id);
    void SetFocus(Handle dialog, int id);

    // Rows of a combo box or list box. AddRow returns the new row's index.
    int AddRow(Handle dialog, int id, const std::string& text);
    void InsertRow(Handle dialog, int id, int index, const std::string& text);
    void DeleteRow(Handle dialog, int id, int index);
    int GetRowCount(Handle dialog, int id);
    std::string GetRow(Handle dialog, int id, int index);
    // -1 when no row is selected.
    int GetSelection(Handle dialog, int id);
    void SetSelection(Handle dialog, int id, int index);

    // Trackbars; a position is kept inside the range.
    void SetRange(Handle dialog, int id, int minimum, int maximum);
    int GetPosition(Handle dialog, int id);
    void SetPosition(Handle dialog, int id, int position);

    // Installs a key and character filter on a control and returns the one it replaces (or null).
    Procedure SetFilter(Handle dialog, int id, Procedure filter);
    // Whether Shift was held at the key or character being filtered (otherwise: now).
    bool IsShiftHeld();

    // Sends kCommand for the control to the dialog's procedure and returns its result.
    intptr_t SendCommand(Handle dialog, int id, uint16_t code = kClicked);
    // The same without waiting: the command is delivered during a later message pump.
    void PostCommand(Handle dialog, int id, uint16_t code = kClicked);

    // Runs a task on the main thread during its message pump. Post does not wait; Send waits and
    // returns false when the host was abandoned before the task ran. On the main thread Send runs it
    // at once.
    void Post(std::function<void()> task);
    bool Send(std::function<void()> task);

    // A modal box with the text and caption, owned by owner; returns the answer (kIdOk, kIdYes,
    // kIdNo) or kNoAnswer when the program quits first. Off the main thread it waits for the answer;
    // on the main thread it pumps and draws frames until the box is answered.
    int MessageBox(Handle owner, const std::string& text, const std::string& caption, uint32_t style);

    // The program is quitting: waiting callers are released and later calls from other threads do
    // nothing. Message boxes that are still open answer kNoAnswer.
    void Abandon();
    bool IsAbandoned();

    // Main thread, for the engine's frame: runs queued tasks and the notifications of the user's
    // actions. The engine calls it from its message pump.
    void Pump();

    struct State;
    State& InternalState() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

// The program's one dialog host.
CDialogHost& DialogHost();

}  // namespace dialog

}  // namespace skarn::engine
