/*
 * Runs the title dialog and one login attempt at a time. StartAttempt records the start time and
 * connects, the server's keep-alive is answered with the login, and a login result, the time-out
 * in Update or a lost server ends the attempt. These can race, so attemptStartTime_ decides:
 * whoever swaps it back to kNoAttempt first handles the outcome, and the others do nothing more
 * than close the connection. The last server and name are kept outside the scene, so that a later
 * title scene can offer them again.
 */
#include "client/scenes/scene_title.h"

#include <utility>

#include "client/scenes/scene_backdrop.h"
#include "client/scenes/title_dialog.h"
#include "common/protocol/dispatch.h"
#include "common/text/text.h"
#include "common/text/text_table.h"
#include "engine/app/application.h"
#include "engine/dialog/dialog_host.h"
#include "engine/graphics/graphics.h"

namespace skarn::client {

using engine::CApplication;
using engine::CGraphics;

namespace {

namespace protocol = skarn::protocol;
namespace text = skarn::text;
using dialog::DialogHost;

constexpr char kErrorCaption[] = "Error";

// The server and name of the program's last attempt.
struct LastAttempt {
    std::mutex lock;
    std::string server;
    std::string name;
};

// The static lives until the program ends, so the values outlast each title scene. It is built on
// first use, which C++ makes safe between threads.
LastAttempt& Remembered() {
    static LastAttempt last;
    return last;
}

}  // namespace

// The time-out is read through configFile_, not the moved-from parameter. Members are initialised
// in the order of their declaration, so configFile_ must be declared before attemptTimeout_.
SceneTitle::SceneTitle(CNetClient& net, std::string configFile)
    : Scene(kTitleMusicKey),
      net_(net),
      configFile_(std::move(configFile)),
      attemptTimeout_(static_cast<uint32_t>(ReadConnectTimeout(configFile_))) {
    dialogWindow_ = DialogHost().Create(title_dialog::Template(), dialog::kNoDialog, SceneDialogProc);
    attemptStartTime_.store(kNoAttempt, std::memory_order_release);
    sceneSwitchInProgress.store(0, std::memory_order_release);
}

SceneTitle::~SceneTitle() {
    DialogHost().Destroy(dialogWindow_);
}

void SceneTitle::Update() {
    uint32_t start = attemptStartTime_.load(std::memory_order_acquire);
    // The unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFF0 and a frame
    // time of 0x10 give 0x20, that is 32 elapsed.
    if (start == kNoAttempt || frameTime.load(std::memory_order_acquire) - start < attemptTimeout_) {
        return;
    }
    // Succeeds only if the attempt is still the one loaded above. If a login result has ended it
    // in between, the swap fails and no time-out is reported.
    if (attemptStartTime_.compare_exchange_strong(start, kNoAttempt, std::memory_order_acq_rel)) {
        // Closed before the box: the server drops the player now, and no lost-server box can follow.
        net_.Disconnect();
        ReportFailure(text::kConnectionFailed.c_str());
    }
}

// Ends the attempt without a message, so that Update does not report a time-out for it later.
void SceneTitle::OnServerLost() {
    EndAttempt();
}

// Clears the stored texts and also the flag, so the next title dialog offers nothing.
void SceneTitle::ForgetLastAttempt() {
    LastAttempt& last = Remembered();
    std::lock_guard lock(last.lock);
    last.server.clear();
    last.name.clear();
    titleAfterLostServer.store(false);
}

void SceneTitle::Draw() {
    CGraphics::ClearTarget(kSceneBackdropColour);
}

void SceneTitle::Receive(const uint8_t* message, size_t length) {
    protocol::Dispatch(protocol::Direction::kToClient, protocol::ByteSpan(message, length), *this);
}

// While an attempt is pending, the keep-alive is the cue to log in; otherwise it goes unanswered.
// Sending does not end the attempt, so a second keep-alive before the result sends the login
// again.
void SceneTitle::On(const protocol::KeepAlive&) {
    if (!AttemptPending()) {
        return;
    }
    std::string name;
    {
        std::lock_guard lock(nameLock_);
        // Copied under the lock and sent after its release, so the lock is not held during the
        // send.
        name = loginName_;
    }
    net_.Send(protocol::Login{name, protocol::kProgramVersion});
}

void SceneTitle::On(const protocol::LoginResult& login) {
    const uint8_t result = login.result;
    switch (result) {
        case protocol::login_result::kAccepted:
            // False when the time-out came first; an acceptance that arrives late then does not
            // switch the scene.
            if (EndAttempt()) {
                RequestSceneFromNetwork(kSceneLobby);
            }
            break;
        case protocol::login_result::kServerFull:
        case protocol::login_result::kVersionDiffers: {
            const char* reason = result == protocol::login_result::kServerFull
                                     ? text::kServerCrowded.c_str()
                                     : text::kVersionDiffers.c_str();
            // The attempt ends before the box, so no time-out box follows while it is open.
            if (EndAttempt()) {
                ReportFailure(reason);
            } else {
                // The time-out already reported this attempt; the server closes this connection next.
                net_.Disconnect();
            }
            break;
        }
        // Any other result leaves the attempt pending, so it runs into the time-out unless
        // something else ends it.
        default:
            break;
    }
}

intptr_t SceneTitle::DialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The replay list sees the messages first and keeps those that belong to it; only the rest
    // reach the title's own handling.
    if (replayList_ != nullptr && replayList_->Owns(dialog, message, lParam)) {
        return replayList_->Procedure(dialog, message, wParam);
    }
    switch (message) {
        case dialog::kInitDialog:
            InitialiseDialog(dialog);
            return 1;
        case dialog::kCommand:
            if (dialog::HighWord(wParam) != dialog::kClicked) {
                return 0;
            }
            if (dialog::LowWord(wParam) == title_dialog::kConnectButton) {
                StartAttempt();
                return 1;
            }
            if (dialog::LowWord(wParam) == title_dialog::kCancelButton) {
                CApplication::Quit();
                return 1;
            }
            if (dialog::LowWord(wParam) == title_dialog::kReplayButton) {
                // The old list is destroyed before the new one is built; assigning alone would
                // build the new one while the old still existed.
                replayList_.reset();
                replayList_ = std::make_unique<replay::ReplayListDialog>();
                replayList_->Show(dialog);
                return 1;
            }
            return 0;
        case dialog::kClose:
            DialogHost().Destroy(dialog);
            CApplication::Quit();
            return 1;
        case dialog::kDestroy:
            DialogHost().SetFilter(dialog, title_dialog::kNameBox, savedInputBoxProc_);
            return 0;
        default:
            return 0;
    }
}

intptr_t SceneTitle::InputBoxProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam) {
    if (message == dialog::kKeyDown && wParam == dialog::kVkReturn) {
        // Enter acts as the connect button; the click arrives through the pump like a real one.
        DialogHost().EnableControl(dialog, title_dialog::kNameBox, false);
        // The name box was disabled just above; EnableInput opens it again when the name is
        // refused or the attempt fails.
        DialogHost().PostCommand(dialog, title_dialog::kConnectButton);
    }
    return savedInputBoxProc_ != nullptr ? savedInputBoxProc_(dialog, message, wParam, lParam)
                                         : dialog::kPassOn;
}

void SceneTitle::InitialiseDialog(dialog::Handle dialog) {
    dialogWindow_ = dialog;
    dialog::CDialogHost& host = DialogHost();
    host.SetCaption(dialog, kClientTitle);
    savedInputBoxProc_ = host.SetFilter(dialog, title_dialog::kNameBox, SceneInputBoxProc);
    // Reads and clears the flag in one step, so the last attempt is offered in one dialog only.
    const bool offerLastAttempt = titleAfterLostServer.exchange(false);
    LastAttempt& last = Remembered();
    std::lock_guard lock(last.lock);
    int selection = 0;
    for (const std::string& server : ReadServerList(configFile_)) {
        const int row = host.AddRow(dialog, title_dialog::kServerList, server);
        // A selection of 0 also stands for no match yet: without a match the first row stays
        // selected, and a match at row 2 is not replaced by a later duplicate.
        if (offerLastAttempt && server == last.server && selection == 0) {
            selection = row;
        }
    }
    host.SetSelection(dialog, title_dialog::kServerList, selection);
    if (offerLastAttempt) {
        host.SetText(dialog, title_dialog::kNameBox, last.name);
    }
}

void SceneTitle::StartAttempt() {
    dialog::CDialogHost& host = DialogHost();
    // A second click or Enter while an attempt runs starts nothing new.
    if (AttemptPending()) {
        return;
    }
    const std::string name = host.GetText(dialogWindow_, title_dialog::kNameBox);
    const bool hostChosen = host.GetSelection(dialogWindow_, title_dialog::kServerList) >= 0;
    if (!hostChosen || !title_dialog::IsAcceptableName(name)) {
        // Enter may have disabled the name box before this click arrived, so a refusal must enable
        // it again.
        EnableInput();
        return;
    }
    const std::string server = host.GetText(dialogWindow_, title_dialog::kServerList);
    {
        std::lock_guard lock(nameLock_);
        // The login uses the name cut to its byte limit, while the copy remembered below keeps the
        // full text. nameLock_ is needed because On(KeepAlive) reads loginName_.
        loginName_ = std::string(CText::Cut(name, title_dialog::kMaxNameBytes));
    }
    {
        LastAttempt& last = Remembered();
        std::lock_guard lock(last.lock);
        last.server = server;
        last.name = name;
    }
    uint32_t now = frameTime.load(std::memory_order_acquire);
    // kNoAttempt is reserved for no attempt, so a frame time that happens to equal it is stored as
    // one less. The attempt then only seems one tick older.
    if (now == kNoAttempt) {
        --now;
    }
    // Pending before the connection exists, so the greeting always finds the attempt.
    attemptStartTime_.store(now, std::memory_order_release);
    // When connecting fails, the mark set above is taken back; otherwise Update would report a
    // time-out for an attempt that never ran.
    if (!net_.Connect(server)) {
        attemptStartTime_.store(kNoAttempt, std::memory_order_release);
        EnableInput();
        return;
    }
    host.EnableControl(dialogWindow_, title_dialog::kConnectButton, false);
}

// The exchange is atomic, so of several callers racing for the same attempt exactly one gets true
// and may act on its outcome.
bool SceneTitle::EndAttempt() {
    return attemptStartTime_.exchange(kNoAttempt, std::memory_order_acq_rel) != kNoAttempt;
}

// The caller must have ended the attempt before this. Input is enabled only after the box and the
// disconnect, so a new attempt cannot have its connection closed by this one's clean-up.
void SceneTitle::ReportFailure(const char* reason) {
    DialogHost().MessageBox(dialogWindow_, reason, kErrorCaption, dialog::kBoxOk);
    net_.Disconnect();
    EnableInput();
}

// Reverses two separate steps: StartAttempt disables the connect button, InputBoxProc the name
// box.
void SceneTitle::EnableInput() {
    DialogHost().EnableControl(dialogWindow_, title_dialog::kConnectButton, true);
    DialogHost().EnableControl(dialogWindow_, title_dialog::kNameBox, true);
}

}  // namespace skarn::client
