/*
 * Keeps the dialogs and runs their procedures on the main thread while letting any thread call in.
 * Calls from elsewhere become tasks that Pump runs, and the caller waits under queueMutex until
 * its task is done or the host is abandoned. The mutex guards the task queue, the abandoned flag,
 * the tasks' progress and the message box answers; the dialogs themselves need no lock because
 * they are touched only on the main thread. Pump runs tasks first and then delivers notifications
 * to the procedures.
 */
#include "engine/dialog/dialog_host.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/app/application.h"
#include "engine/dialog/dialog_state.h"

namespace skarn::engine {

namespace dialog {

namespace {

// Runs f on the main thread and hands back its result; the default value when the host was
// abandoned before f ran.
template <typename Result, typename F>
Result OnMainThread(CDialogHost& host, F&& f) {
    // The main thread runs f at once: it is the thread that empties the queue, so waiting for it
    // here would not end.
    if (host.InternalState().OnMainThread()) {
        return f();
    }
    // The task writes into this frame by reference. That holds because Send returns only when the
    // task is finished or can no longer start.
    Result result{};
    host.Send([&] { result = f(); });
    return result;
}

// A change to the dialogs: runs f on the main thread (waiting for it elsewhere) and has the changed
// dialogs drawn.
template <typename F>
void ChangeOnMainThread(CDialogHost& host, F&& f) {
    // Elsewhere no redraw is requested here, because Pump requests one whenever it finds tasks
    // queued.
    if (host.InternalState().OnMainThread()) {
        f();
        CApplication::RequestRedraw();
        return;
    }
    host.Send(f);
}

template <typename Result, typename F>
Result ChangeOnMainThreadWithResult(CDialogHost& host, F&& f) {
    const Result result = OnMainThread<Result>(host, std::forward<F>(f));
    CApplication::RequestRedraw();
    return result;
}

// Closes a message box on one of its four answers and hands the answer to whoever waits in
// MessageBox. The return value 1 marks the command as handled; other messages and ids give 0.
intptr_t MessageBoxProcedure(Handle box, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message != kCommand) {
        return 0;
    }
    CDialogHost& host = DialogHost();
    CDialogHost::State& state = host.InternalState();
    Dialog* dialog = state.Find(box);
    const int id = LowWord(wParam);
    if (dialog == nullptr || (id != kIdOk && id != kIdYes && id != kIdNo && id != kIdCancel)) {
        return 0;
    }
    const bool yesNo = (dialog->boxStyle & kBoxButtonsMask) == kBoxYesNo;
    // The close box answers No in a Yes/No box and OK in an OK box.
    const int answer = id == kIdCancel ? (yesNo ? kIdNo : kIdOk) : id;
    {
        // A thread waiting in MessageBox reads the answer under this mutex, so it is written under
        // it too. The value is shared with that caller and outlives the dialog.
        std::lock_guard lock(state.queueMutex);
        *dialog->answer = answer;
    }
    // Notified after unlocking, so the woken thread can take the mutex straight away.
    state.queueChanged.notify_all();
    host.Destroy(box);
    return 1;
}

}  // namespace

// The first control with the id wins if several share it; null if there is none.
Control* Dialog::Find(int id) {
    for (Control& control : controls) {
        if (control.definition.id == id) {
            return &control;
        }
    }
    return nullptr;
}

// Null for a destroyed or unknown handle, which lets callers treat a stale handle as a request to
// do nothing. The pointer is good only while the entry stays in the map.
Dialog* CDialogHost::State::Find(Handle handle) {
    auto it = dialogs.find(handle);
    return it == dialogs.end() ? nullptr : &it->second;
}

Control* CDialogHost::State::Find(Handle handle, int id) {
    Dialog* dialog = Find(handle);
    return dialog == nullptr ? nullptr : dialog->Find(id);
}

CDialogHost::CDialogHost() : state_(std::make_unique<State>()) {}
// Defined here, where State is a complete type, as the unique_ptr needs for deleting it.
CDialogHost::~CDialogHost() = default;

// Created on first use and shared by the whole program; the language makes that first creation
// thread-safe.
CDialogHost& DialogHost() {
    static CDialogHost host;
    return host;
}

// Builds the dialog's live state from the template, registers it and then sends kInitDialog. The
// template is copied, so the caller may discard it after the call. The procedure runs before the
// handle is returned, so a procedure that destroys its dialog there leaves the caller with a
// handle that finds nothing.
Handle CDialogHost::Create(const DialogTemplate& dialogTemplate, Handle owner, Procedure procedure,
                           intptr_t initParam) {
    return ChangeOnMainThreadWithResult<Handle>(*this, [&]() -> Handle {
        State& state = *state_;
        Dialog dialog;
        dialog.handle = state.nextHandle++;
        dialog.owner = owner;
        dialog.procedure = procedure;
        dialog.caption = dialogTemplate.caption;
        dialog.layout = dialogTemplate;
        // The controls live in dialog.controls with their changing state; the layout keeps only
        // the dialog's own properties.
        dialog.layout.controls.clear();
        for (const ControlTemplate& definition : dialogTemplate.controls) {
            Control control;
            control.definition = definition;
            control.text = definition.text;
            control.enabled = (definition.style & kDisabled) == 0;
            control.visible = (definition.style & kHidden) == 0;
            control.checked = (definition.style & kChecked) != 0;
            // A radio button joins the group of the control just before it if that is also a radio
            // button and no group start is marked. The group's number is the index of its first
            // button: radio, radio, label, radio gives groups 0, 0 and 3 for the buttons.
            if (definition.kind == ControlKind::kRadio) {
                const size_t index = dialog.controls.size();
                const bool follows = index > 0 &&
                                     dialog.controls.back().definition.kind == ControlKind::kRadio &&
                                     (definition.style & kGroupStart) == 0;
                control.radioGroup = follows ? dialog.controls.back().radioGroup : static_cast<int>(index);
            }
            dialog.controls.push_back(std::move(control));
        }
        const Handle handle = dialog.handle;
        // Registered before kInitDialog, so the procedure can already fill controls through the
        // handle.
        state.dialogs.emplace(handle, std::move(dialog));
        if (procedure != nullptr) {
            procedure(handle, kInitDialog, 0, initParam);
        }
        return handle;
    });
}

// Takes the dialogs it owns down first, then sends kDestroy while the dialog can still be read,
// and removes the entry last.
void CDialogHost::Destroy(Handle handle) {
    ChangeOnMainThread(*this, [&] {
        State& state = *state_;
        Dialog* dialog = state.Find(handle);
        // The flag stops a second Destroy from inside the kDestroy procedure, which would
        // otherwise recurse and remove the entry under this call.
        if (dialog == nullptr || dialog->destroying) {
            return;
        }
        dialog->destroying = true;
        // The handles are collected first because each nested Destroy erases from the map being
        // walked.
        std::vector<Handle> owned;
        for (const auto& [other, entry] : state.dialogs) {
            if (entry.owner == handle) {
                owned.push_back(other);
            }
        }
        for (Handle other : owned) {
            Destroy(other);
        }
        // Looked up again, as the nested calls have changed the map; the same applies after the
        // procedure below. The entry is still there, since a repeated Destroy of this handle
        // returns early.
        dialog = state.Find(handle);
        if (dialog->procedure != nullptr) {
            dialog->procedure(handle, kDestroy, 0, 0);
        }
        dialog = state.Find(handle);
        if (dialog->backgroundTexture != 0) {
            // The texture is only queued here for freeing; its id would be lost with the entry.
            state.texturesToFree.push_back(dialog->backgroundTexture);
        }
        state.dialogs.erase(handle);
        // Focus must not stay on a handle that no longer exists.
        if (state.focusedDialog == handle) {
            state.focusedDialog = kNoDialog;
            state.focusedControl = 0;
        }
    });
}

bool CDialogHost::Exists(Handle handle) {
    return OnMainThread<bool>(*this, [&] { return state_->Find(handle) != nullptr; });
}

void CDialogHost::SetCaption(Handle handle, const std::string& caption) {
    ChangeOnMainThread(*this, [&] {
        if (Dialog* dialog = state_->Find(handle)) {
            dialog->caption = caption;
        }
    });
}

// An empty string stands both for an empty caption and for a missing dialog.
std::string CDialogHost::GetCaption(Handle handle) {
    return OnMainThread<std::string>(*this, [&]() -> std::string {
        Dialog* dialog = state_->Find(handle);
        return dialog == nullptr ? std::string() : dialog->caption;
    });
}

void CDialogHost::ShowDialog(Handle handle, bool visible) {
    ChangeOnMainThread(*this, [&] {
        if (Dialog* dialog = state_->Find(handle)) {
            dialog->visible = visible;
        }
    });
}

std::string CDialogHost::GetText(Handle handle, int id) {
    return OnMainThread<std::string>(*this, [&]() -> std::string {
        Control* control = state_->Find(handle, id);
        if (control == nullptr) {
            return {};
        }
        // A combo's text is its selected row, and empty when nothing is selected. Other kinds give
        // their stored text.
        if (control->definition.kind == ControlKind::kCombo) {
            const int row = control->selection;
            return row >= 0 && row < static_cast<int>(control->rows.size()) ? control->rows[row]
                                                                            : std::string();
        }
        return control->text;
    });
}

// The length is in bytes, not characters; for a combo it is that of the selected row.
size_t CDialogHost::GetTextLength(Handle handle, int id) {
    return GetText(handle, id).size();
}

void CDialogHost::SetText(Handle handle, int id, const std::string& text) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            control->text = text;
            // Marks the edit's working copy as out of date, so that the new text replaces it.
            control->editBufferStale = true;
        }
    });
}

void CDialogHost::AppendText(Handle handle, int id, const std::string& text) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            // Adds to the end without a line break of its own and asks for a scroll to the newest
            // text.
            control->text += text;
            control->editBufferStale = true;
            control->scrollToEnd = true;
        }
    });
}

void CDialogHost::SetTextLimit(Handle handle, int id, size_t bytes) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            control->limit = bytes;
        }
    });
}

void CDialogHost::EnableControl(Handle handle, int id, bool enabled) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            control->enabled = enabled;
        }
    });
}

bool CDialogHost::IsControlEnabled(Handle handle, int id) {
    return OnMainThread<bool>(*this, [&] {
        Control* control = state_->Find(handle, id);
        // A missing control counts as disabled, as it counts as hidden and unchecked in the
        // queries below.
        return control != nullptr && control->enabled;
    });
}

void CDialogHost::ShowControl(Handle handle, int id, bool visible) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            control->visible = visible;
        }
    });
}

bool CDialogHost::IsControlVisible(Handle handle, int id) {
    return OnMainThread<bool>(*this, [&] {
        Control* control = state_->Find(handle, id);
        return control != nullptr && control->visible;
    });
}

void CDialogHost::SetChecked(Handle handle, int id, bool checked) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            // Changes this control alone: the other radio buttons of its group keep their state,
            // and no command is sent.
            control->checked = checked;
        }
    });
}

bool CDialogHost::IsChecked(Handle handle, int id) {
    return OnMainThread<bool>(*this, [&] {
        Control* control = state_->Find(handle, id);
        return control != nullptr && control->checked;
    });
}

void CDialogHost::SetFocus(Handle handle, int id) {
    ChangeOnMainThread(*this, [&] {
        if (Dialog* dialog = state_->Find(handle)) {
            // Recorded as a request only; the focused dialog and control do not change here.
            dialog->focusRequest = id;
        }
    });
}

// Returns the new row's index, so the fourth row gives 3, or -1 if the control is missing.
int CDialogHost::AddRow(Handle handle, int id, const std::string& text) {
    return ChangeOnMainThreadWithResult<int>(*this, [&] {
        Control* control = state_->Find(handle, id);
        if (control == nullptr) {
            return -1;
        }
        control->rows.push_back(text);
        return static_cast<int>(control->rows.size()) - 1;
    });
}

void CDialogHost::InsertRow(Handle handle, int id, int index, const std::string& text) {
    ChangeOnMainThread(*this, [&] {
        Control* control = state_->Find(handle, id);
        if (control == nullptr) {
            return;
        }
        const int count = static_cast<int>(control->rows.size());
        // Any index outside the list, such as -1, means append.
        if (index < 0 || index > count) {
            index = count;
        }
        control->rows.insert(control->rows.begin() + index, text);
        // Keeps the same row selected: with row 2 selected, inserting at 1 moves the selection to
        // 3. An empty selection of -1 is below any index and stays.
        if (control->selection >= index) {
            ++control->selection;
        }
    });
}

void CDialogHost::DeleteRow(Handle handle, int id, int index) {
    ChangeOnMainThread(*this, [&] {
        Control* control = state_->Find(handle, id);
        if (control == nullptr || index < 0 || index >= static_cast<int>(control->rows.size())) {
            return;
        }
        control->rows.erase(control->rows.begin() + index);
        // Deleting the selected row clears the selection. Deleting one above it moves the
        // selection up: row 2 selected and row 0 deleted gives 1.
        if (control->selection == index) {
            control->selection = -1;
        } else if (control->selection > index) {
            --control->selection;
        }
    });
}

int CDialogHost::GetRowCount(Handle handle, int id) {
    return OnMainThread<int>(*this, [&] {
        Control* control = state_->Find(handle, id);
        return control == nullptr ? 0 : static_cast<int>(control->rows.size());
    });
}

// A bad index gives an empty string, the same as an empty row; GetRowCount tells the two apart.
std::string CDialogHost::GetRow(Handle handle, int id, int index) {
    return OnMainThread<std::string>(*this, [&]() -> std::string {
        Control* control = state_->Find(handle, id);
        if (control == nullptr || index < 0 || index >= static_cast<int>(control->rows.size())) {
            return {};
        }
        return control->rows[index];
    });
}

int CDialogHost::GetSelection(Handle handle, int id) {
    return OnMainThread<int>(*this, [&] {
        Control* control = state_->Find(handle, id);
        return control == nullptr ? -1 : control->selection;
    });
}

void CDialogHost::SetSelection(Handle handle, int id, int index) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            // An index outside the rows clears the selection, so the stored value is either -1 or
            // a row that exists.
            const bool inside = index >= 0 && index < static_cast<int>(control->rows.size());
            control->selection = inside ? index : -1;
        }
    });
}

void CDialogHost::SetRange(Handle handle, int id, int minimum, int maximum) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            // Reversed limits are swapped because std::clamp needs them in order. SetRange(10, 0)
            // gives 0 to 10, and a position of 15 is pulled back to 10.
            control->rangeMin = std::min(minimum, maximum);
            control->rangeMax = std::max(minimum, maximum);
            control->position = std::clamp(control->position, control->rangeMin, control->rangeMax);
        }
    });
}

int CDialogHost::GetPosition(Handle handle, int id) {
    return OnMainThread<int>(*this, [&] {
        Control* control = state_->Find(handle, id);
        return control == nullptr ? 0 : control->position;
    });
}

void CDialogHost::SetPosition(Handle handle, int id, int position) {
    ChangeOnMainThread(*this, [&] {
        if (Control* control = state_->Find(handle, id)) {
            // Held to the current range, so a range meant to admit the value has to be set before
            // it.
            control->position = std::clamp(position, control->rangeMin, control->rangeMax);
        }
    });
}

// Returns the filter that was in place, so the caller can restore it or pass messages on to it.
// Null means there was no filter or no such control. Nothing visible changes, so no redraw is
// requested.
Procedure CDialogHost::SetFilter(Handle handle, int id, Procedure filter) {
    return OnMainThread<Procedure>(*this, [&]() -> Procedure {
        Control* control = state_->Find(handle, id);
        if (control == nullptr) {
            return nullptr;
        }
        return std::exchange(control->filter, filter);
    });
}

bool CDialogHost::IsShiftHeld() {
    // During filtering the recorded state answers, so the filter sees Shift as recorded for the
    // input it is handling and not as the keyboard stands at this moment.
    return OnMainThread<bool>(*this,
                              [&] { return state_->filtering ? state_->shiftHeld : CurrentShiftState(); });
}

// Calls the procedure before returning and passes back its result; 0 also when there is no dialog
// or procedure. From another thread this waits for the main thread.
intptr_t CDialogHost::SendCommand(Handle handle, int id, uint16_t code) {
    return ChangeOnMainThreadWithResult<intptr_t>(*this, [&]() -> intptr_t {
        Dialog* dialog = state_->Find(handle);
        if (dialog == nullptr || dialog->procedure == nullptr) {
            return 0;
        }
        return dialog->procedure(handle, kCommand, MakeWParam(static_cast<uint16_t>(id), code), id);
    });
}

void CDialogHost::PostCommand(Handle handle, int id, uint16_t code) {
    // The id goes into the low word, where MessageBoxProcedure reads it, and is passed again in
    // full as lParam.
    Notification notification{handle, kCommand, MakeWParam(static_cast<uint16_t>(id), code), id};
    // The list of notifications belongs to the main thread, so a task adds to it. Pump runs its
    // tasks before the notifications, and the command can thus arrive in the same pump.
    Post([this, notification] { state_->notifications.push_back(notification); });
}

// Queues the task for a later pump even when called on the main thread, and does not wait. After
// abandonment the task is dropped without notice. The task must own what it uses, as the caller
// may be gone by the time it runs.
void CDialogHost::Post(std::function<void()> task) {
    State& state = *state_;
    auto pending = std::make_shared<PendingTask>();
    pending->run = std::move(task);
    std::lock_guard lock(state.queueMutex);
    if (!state.abandoned) {
        state.tasks.push_back(std::move(pending));
    }
}

// True once the task has run; false if abandonment came before it could start.
bool CDialogHost::Send(std::function<void()> task) {
    State& state = *state_;
    if (state.OnMainThread()) {
        task();
        return true;
    }
    // Shared with the queue: Pump lets go of its copy after running the task, while this thread
    // still has to read the done flag.
    auto pending = std::make_shared<PendingTask>();
    pending->run = std::move(task);
    std::unique_lock lock(state.queueMutex);
    if (state.abandoned) {
        return false;
    }
    // The lock is held from the abandoned check until the wait releases it, so an abandonment
    // cannot slip in between and leave this thread waiting.
    state.tasks.push_back(pending);
    // A task the main thread has begun is waited for even after abandonment: it uses our frame.
    state.queueChanged.wait(lock, [&] { return pending->done || (state.abandoned && !pending->started); });
    return pending->done;
}

// Blocks until the user answers and returns the chosen button's id, or kNoAnswer if the box could
// not be shown or was cut short. Another thread sleeps on the queue's condition; the main thread
// has to keep frames running itself.
int CDialogHost::MessageBox(Handle owner, const std::string& text, const std::string& caption,
                            uint32_t style) {
    State& state = *state_;
    // -1 means not answered yet. Shared ownership lets the box, the opening task and this call end
    // in any order.
    auto answer = std::make_shared<int>(-1);
    // Everything is captured by value because a waiting thread can leave on abandonment while the
    // main thread is still opening the box.
    auto open = [this, owner, text, caption, style, answer] {
        DialogTemplate layout;
        layout.caption = caption;
        // The text and the buttons get empty rectangles, and the buttons no labels; the messageBox
        // flag set below marks the dialog as one of this kind.
        layout.controls.push_back({0, ControlKind::kStatic, 0, 0, 0, 0, text, 0});
        if ((style & kBoxButtonsMask) == kBoxYesNo) {
            layout.controls.push_back({kIdYes, ControlKind::kButton, 0, 0, 0, 0, {}, kDefaultButton});
            layout.controls.push_back({kIdNo, ControlKind::kButton, 0, 0, 0, 0, {}, 0});
        } else {
            layout.controls.push_back({kIdOk, ControlKind::kButton, 0, 0, 0, 0, {}, kDefaultButton});
        }
        const Handle box = Create(layout, owner, MessageBoxProcedure);
        // The lookup succeeds because MessageBoxProcedure ignores kInitDialog, so Create cannot
        // have destroyed the box.
        Dialog* dialog = state_->Find(box);
        dialog->messageBox = true;
        dialog->boxStyle = style;
        dialog->answer = answer;
        return box;
    };
    if (!state.OnMainThread()) {
        std::unique_lock lock(state.queueMutex);
        if (state.abandoned) {
            return kNoAnswer;
        }
        auto pending = std::make_shared<PendingTask>();
        pending->run = [open] { open(); };
        state.tasks.push_back(std::move(pending));
        // Waits for the answer, not just for the box to open, which is why the task is queued here
        // directly instead of through Send.
        state.queueChanged.wait(lock, [&] { return *answer >= 0 || state.abandoned; });
        return *answer >= 0 ? *answer : kNoAnswer;
    }
    if (!state.framePump) {
        // No window to show it in: the text still reaches the user.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return kNoAnswer;
    }
    const Handle box = open();
    // Each call runs one frame, in which input is handled and the answer can arrive. No lock is
    // needed for the answer, since MessageBoxProcedure writes it on this same thread.
    while (*answer < 0 && !IsAbandoned() && state.framePump()) {
    }
    // The loop was broken off, so the box is still open and has to be removed here.
    if (*answer < 0) {
        Destroy(box);
        return kNoAnswer;
    }
    return *answer;
}

// Ends the service for other threads: waiting calls return without a result, and later ones are
// refused at once. Tasks that have not started are discarded, since the frames they refer to are
// about to go. The dialogs themselves stay.
void CDialogHost::Abandon() {
    State& state = *state_;
    {
        std::lock_guard lock(state.queueMutex);
        state.abandoned = true;
        std::erase_if(state.tasks, [](const std::shared_ptr<PendingTask>& task) { return !task->started; });
    }
    // Wakes all the waiters, since each has its own condition to check against the flag.
    state.queueChanged.notify_all();
}

bool CDialogHost::IsAbandoned() {
    std::lock_guard lock(state_->queueMutex);
    return state_->abandoned;
}

// One round of work on the main thread. Procedures and tasks run without the mutex held, so they
// can post, send or open further boxes.
void CDialogHost::Pump() {
    State& state = *state_;
    // Tasks that these tasks post wait for the next pump, so a task that re-posts itself cannot
    // hold the frame.
    size_t queued = 0;
    {
        std::lock_guard lock(state.queueMutex);
        queued = state.tasks.size();
    }
    if (queued > 0 || !state.notifications.empty()) {
        // Tasks and notifications change dialogs (a chat line, a new row, a closed box).
        CApplication::RequestRedraw();
    }
    for (; queued > 0; --queued) {
        std::shared_ptr<PendingTask> task;
        {
            std::lock_guard lock(state.queueMutex);
            // The queue can be shorter than counted, because Abandon clears it and a task may
            // itself lead to another pump.
            if (state.tasks.empty()) {
                break;
            }
            task = std::move(state.tasks.front());
            state.tasks.pop_front();
            // Set under the same lock as the removal: from here on the sender must wait for the
            // end, even if the host is abandoned.
            task->started = true;
        }
        task->run();
        {
            std::lock_guard lock(state.queueMutex);
            // Written under the lock so that a sender cannot miss the change between its check and
            // its sleep.
            task->done = true;
        }
        state.queueChanged.notify_all();
    }
    while (!state.notifications.empty()) {
        // Copied and removed before the call, as the procedure may add notifications or cause a
        // nested pump. Those added meanwhile are still delivered in this loop.
        const Notification notification = state.notifications.front();
        state.notifications.pop_front();
        Dialog* dialog = state.Find(notification.dialog);
        // The dialog may have been destroyed after the notification was queued.
        if (dialog == nullptr || dialog->procedure == nullptr) {
            continue;
        }
        const intptr_t result = dialog->procedure(notification.dialog, notification.message,
                                                  notification.wParam, notification.lParam);
        // A procedure that leaves kClose unhandled gets Cancel instead, so the close box acts like
        // a Cancel button. In a message box this leads to No or OK.
        if (notification.message == kClose && result == 0) {
            SendCommand(notification.dialog, kIdCancel);
        }
    }
}

}  // namespace dialog

}  // namespace skarn::engine
