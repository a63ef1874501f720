/*
 * Turns the server's messages into changes of the lobby dialog, and the user's clicks and typing
 * into messages to the server. Receive hands the bytes to Dispatch, which calls an On overload;
 * those that touch the dialog post a task with copies of what it needs, while the keep-alive and
 * the accepted entry are handled at once. The control texts are the state: a channel exists when
 * its group box text is longer than a free one's, and this decides whether counts are shown and
 * whether its button creates or deletes. A click only sends a request, so a channel appears or
 * goes when the server says so.
 */
#include "client/scenes/scene_lobby.h"

#include <cstdio>
#include <functional>
#include <utility>

#include "client/battle/battle_state.h"
#include "client/scenes/channel_dialogs.h"
#include "client/scenes/chat_log.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/scene_backdrop.h"
#include "client/shell/client_config.h"
#include "client/shell/game_main.h"
#include "common/protocol/dispatch.h"
#include "common/protocol/index_checks.h"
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
using dialog::Handle;

// A channel's group box reads "CH%d" while free and "CH%d %s" once it exists.
constexpr size_t kFreeChannelTextBytes = 4;

// The format must take exactly one int, since value is the only argument passed. A result longer
// than 63 bytes is cut to fit the buffer.
std::string Formatted(const char* format, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

// The received messages change the dialog on the main thread, in the order they arrived, without
// holding the network thread; a dialog that is gone by then takes nothing.
void ApplyOnMainThread(std::function<void()> task) {
    DialogHost().Post(std::move(task));
}

// Trims a copy of the log before the new block is added, so the block itself is not part of what
// Trim sees. The whole text is written back only when Trim changed its length; otherwise the
// append is the only change to the control.
void AppendToChatLog(Handle lobby, const std::string& block) {
    dialog::CDialogHost& host = DialogHost();
    std::string log = host.GetText(lobby, lobby_dialog::kChatLog);
    const size_t before = log.size();
    chat_log::Trim(log);
    if (log.size() != before) {
        host.SetText(lobby, lobby_dialog::kChatLog, log);
    }
    host.AppendText(lobby, lobby_dialog::kChatLog, block);
}

// Lengthens the group box text from, say, "CH3" to "CH3 Arena", and that longer text is what marks
// the channel as existing for ShowCounts and ChannelExists. The button's new caption is only for
// the user; CreateOrDelete decides by the text length.
void ShowChannel(Handle lobby, const protocol::ChannelInfo& info) {
    dialog::CDialogHost& host = DialogHost();
    const int channel = info.channel;
    host.SetText(lobby, lobby_dialog::GroupBox(channel),
                 lobby_dialog::FreeChannelText(channel) + " " + info.name);
    for (int team = 0; team < protocol::kTeams; ++team) {
        host.SetText(lobby, lobby_dialog::TeamLabel(channel, team), info.teams[team]);
        // A team without a name gets no count here, and ShowCounts skips it too, so its label
        // stays blank.
        if (!info.teams[team].empty()) {
            host.SetText(lobby, lobby_dialog::MemberCount(channel, team), "0");
        }
    }
    host.ShowControl(lobby, lobby_dialog::EnterButton(channel), true);
    host.SetText(lobby, lobby_dialog::CreateButton(channel), text::kDelete.Cp932());
}

// Undoes ShowChannel. Putting back the short group box text is what makes the channel free again;
// emptying the team labels stops ShowCounts from writing numbers for them.
void ClearChannel(Handle lobby, int channel) {
    dialog::CDialogHost& host = DialogHost();
    host.SetText(lobby, lobby_dialog::GroupBox(channel), lobby_dialog::FreeChannelText(channel));
    for (int team = 0; team < protocol::kTeams; ++team) {
        host.SetText(lobby, lobby_dialog::TeamLabel(channel, team), "");
        host.SetText(lobby, lobby_dialog::MemberCount(channel, team), "");
    }
    host.ShowControl(lobby, lobby_dialog::EnterButton(channel), false);
    host.SetText(lobby, lobby_dialog::CreateButton(channel), text::kCreate.Cp932());
}

// The row number is the member's position, so a row is replaced in place: delete, then insert at
// the same position. The number of rows stays the same and the other members keep theirs. An empty
// name blanks the row.
void ShowMember(Handle lobby, int position, const std::string& name) {
    dialog::CDialogHost& host = DialogHost();
    host.DeleteRow(lobby, lobby_dialog::kMemberList, position);
    host.InsertRow(lobby, lobby_dialog::kMemberList, position, name);
}

void ShowCounts(Handle lobby, const protocol::LobbyCounts& counts) {
    dialog::CDialogHost& host = DialogHost();
    host.SetText(lobby, lobby_dialog::kHeadCount, Formatted(text::kLobbyCountFormat.c_str(), counts.lobby));
    for (int channel = 0; channel < protocol::kChannels; ++channel) {
        // A free channel reads "CH4", 3 bytes, and is skipped; "CH4 A" has 5 bytes and gets its
        // counts. The counts cover all channels, so without this test a free one could show
        // numbers.
        if (host.GetTextLength(lobby, lobby_dialog::GroupBox(channel)) <= kFreeChannelTextBytes) {
            continue;
        }
        for (int team = 0; team < protocol::kTeams; ++team) {
            if (host.GetTextLength(lobby, lobby_dialog::TeamLabel(channel, team)) != 0) {
                host.SetText(lobby, lobby_dialog::MemberCount(channel, team),
                             std::to_string(counts.teams[channel][team]));
            }
        }
    }
}

}  // namespace

SceneLobby::SceneLobby(CNetClient& net, std::filesystem::path logFolder)
    : Scene(kLobbyMusicKey), net_(net), logFolder_(std::move(logFolder)) {
    dialogWindow_ = DialogHost().Create(lobby_dialog::Template(), dialog::kNoDialog, SceneDialogProc);
    openChannel_ = -1;
    // Cleared last and with release order, so a thread that reads this 0 with acquire order also
    // sees the dialog handle stored above.
    sceneSwitchInProgress.store(0, std::memory_order_release);
}

// BackToTitle and the close message may already have destroyed this window, so Destroy has to
// accept a handle that is no longer open.
SceneLobby::~SceneLobby() {
    DialogHost().Destroy(dialogWindow_);
}

void SceneLobby::Update() {}

void SceneLobby::Draw() {
    CGraphics::ClearTarget(kSceneBackdropColour);
}

void SceneLobby::Receive(const uint8_t* message, size_t length) {
    protocol::Dispatch(protocol::Direction::kToClient, protocol::ByteSpan(message, length), *this);
}

void SceneLobby::On(const protocol::ChannelInfo& info) {
    // The handle and the message are captured by value because the task runs after this call has
    // returned; a captured reference to info could dangle by then.
    ApplyOnMainThread([lobby = dialogWindow_, info] { ShowChannel(lobby, info); });
}

void SceneLobby::On(const protocol::ChannelDeleted& deleted) {
    ApplyOnMainThread([lobby = dialogWindow_, channel = deleted.channel] { ClearChannel(lobby, channel); });
}

void SceneLobby::On(const protocol::MemberInfo& member) {
    if (protocol::IsLobbyPosition(member.index)) {
        // The position goes to the list as a row number without further checks, so it must be
        // tested before this. Position 119, the last valid one, still lies within the 128 rows
        // that InitialiseDialog adds.
        ApplyOnMainThread([lobby = dialogWindow_, member] { ShowMember(lobby, member.index, member.name); });
    }
}

void SceneLobby::On(const protocol::MemberLeft& left) {
    if (protocol::IsLobbyPosition(left.index)) {
        // Leaving is shown as an empty name at the same position. Removing the row instead would
        // shift every later member up by one.
        ApplyOnMainThread(
            [lobby = dialogWindow_, position = left.index] { ShowMember(lobby, position, ""); });
    }
}

void SceneLobby::On(const protocol::LobbyCounts& counts) {
    ApplyOnMainThread([lobby = dialogWindow_, counts] { ShowCounts(lobby, counts); });
}

void SceneLobby::On(const protocol::ChatLine& line) {
    // The block is formatted while the task is being built, so the task carries finished text and
    // needs nothing from the message.
    ApplyOnMainThread([lobby = dialogWindow_, block = chat_log::FormatBlock(line.name, line.text)] {
        AppendToChatLog(lobby, block);
    });
}

void SceneLobby::On(const protocol::KeepAlive&) {
    net_.Send(protocol::KeepAlive{});
}

// Collects everything the battle needs into one start record and requests the scene switch only
// after Start has accepted it. No dialog control is touched, so this does not go through
// ApplyOnMainThread.
void SceneLobby::On(const protocol::EnterAccepted& accepted) {
    BattleState& battle = Battle();
    BattleStart start;
    start.localIndex = accepted.participant;
    start.channelName = accepted.channelName;
    for (int team = 0; team < protocol::kTeams; ++team) {
        start.teamNames[team] = accepted.teams[team];
    }
    start.maxEn = accepted.maxEn;
    for (int type = 0; type < protocol::kChannelWeaponSettings; ++type) {
        start.weaponTable[type] = accepted.weaponSettings[type];
    }
    {
        // Stored by the entry dialog when it sent the entry.
        BattleLock guard(battle.lock);
        // SubmitEntry writes both weapon types under this same lock before it sends the entry, so
        // they are read as a matching pair. The lock is released at the end of the block, before
        // Start is called.
        start.weapon1Type = battle.weapon1Type;
        start.weapon2Type = battle.weapon2Type;
    }
    start.languageEnglish = text::IsEnglish();
    start.net = &net_;
    // The roster and the sighting switch come with the start; an index outside 0..19 starts nothing.
    if (!battle.Start(start)) {
        return;
    }
    RequestSceneFromNetwork(kSceneBattle);
}

// Returns 1 for a message that was handled here and 0 for the rest. A command carries the control
// in the low word and the kind of event in the high word; anything but a click is ignored, so
// typing in the chat input triggers no button.
intptr_t SceneLobby::DialogProc(Handle dialog, uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
        case dialog::kInitDialog:
            InitialiseDialog(dialog);
            return 1;
        case dialog::kCommand:
            if (dialog::HighWord(wParam) != dialog::kClicked) {
                return 0;
            }
            return Command(dialog::LowWord(wParam));
        case dialog::kClose:
            DialogHost().Destroy(dialog);
            CApplication::Quit();
            return 1;
        case dialog::kDestroy:
            // Gives the chat input back the filter that InitialiseDialog replaced.
            DialogHost().SetFilter(dialog, lobby_dialog::kChatInput, savedInputBoxProc_);
            return 0;
        default:
            return 0;
    }
}

void SceneLobby::InitialiseDialog(Handle dialog) {
    // Also set here and not only from Create's result, so the handle is known from the first
    // message on.
    dialogWindow_ = dialog;
    dialog::CDialogHost& host = DialogHost();
    host.SetCaption(dialog, kClientTitle);
    // The previous filter is kept because InputBoxProc passes on to it what it does not swallow.
    savedInputBoxProc_ = host.SetFilter(dialog, lobby_dialog::kChatInput, SceneInputBoxProc);
    host.SetTextLimit(dialog, lobby_dialog::kChatInput, lobby_dialog::kChatInputBytes);
    // All rows exist from the start, so ShowMember can replace any position in whatever order the
    // members arrive.
    for (int row = 0; row < lobby_dialog::kMemberRows; ++row) {
        host.AddRow(dialog, lobby_dialog::kMemberList, "");
    }
}

intptr_t SceneLobby::Command(int id) {
    if (id == lobby_dialog::kSaveChatLog) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        SaveChatLog(local);
        return 1;
    }
    if (id == lobby_dialog::kBackToTitle) {
        BackToTitle();
        return 1;
    }
    // The ids follow from the channel number with a step of 6: channel 2 has its create button at
    // 1025 + 12 = 1037 and its enter button at 1038.
    for (int channel = 0; channel < protocol::kChannels; ++channel) {
        if (id == lobby_dialog::CreateButton(channel)) {
            CreateOrDelete(channel);
            return 1;
        }
        if (id == lobby_dialog::EnterButton(channel)) {
            OpenChannelDialog(ChannelDialog::kEnter, channel);
            return 1;
        }
    }
    return 0;
}

void SceneLobby::AppendToLog(const std::string& block) {
    AppendToChatLog(dialogWindow_, block);
}

// The file is written before the confirmation is appended, so it does not contain its own
// confirmation. When writing fails, the log stays as it was and the returned name is empty.
std::string SceneLobby::SaveChatLog(const std::tm& localTime) {
    const std::string name = chat_log::FileName(localTime);
    if (!chat_log::WriteFile(logFolder_ / name,
                             DialogHost().GetText(dialogWindow_, lobby_dialog::kChatLog))) {
        return {};
    }
    char confirmation[128];
    std::snprintf(confirmation, sizeof(confirmation), text::kChatLogSaved.c_str(), name.c_str());
    AppendToLog(confirmation);
    return name;
}

// The window goes first, then the connection, and the switch is only requested by storing the
// scene's id.
void SceneLobby::BackToTitle() {
    DialogHost().Destroy(dialogWindow_);
    net_.Disconnect();
    pendingSceneId.store(kSceneTitle, std::memory_order_release);
}

bool SceneLobby::ChannelExists(int channel) {
    return DialogHost().GetTextLength(dialogWindow_, lobby_dialog::GroupBox(channel)) > kFreeChannelTextBytes;
}

// A free channel opens the creation dialog; an existing one asks before deleting. After a yes only
// the request is sent, and the lobby keeps showing the channel until ChannelDeleted arrives.
void SceneLobby::CreateOrDelete(int channel) {
    if (!ChannelExists(channel)) {
        OpenChannelDialog(ChannelDialog::kCreate, channel);
        return;
    }
    const std::string question = DialogHost().GetText(dialogWindow_, lobby_dialog::GroupBox(channel)) +
                                 text::kConfirmDeleteSuffix.Cp932();
    const int answer = DialogHost().MessageBox(dialogWindow_, question, text::kDeleteChannelCaption.Cp932(),
                                               dialog::kBoxYesNo | dialog::kIconQuestion);
    if (answer == dialog::kIdYes) {
        net_.Send(protocol::DeleteChannel{static_cast<uint8_t>(channel)});
    }
}

void SceneLobby::CloseChannelDialog(Handle& window) {
    if (window != dialog::kNoDialog) {
        // The member is emptied before the window is destroyed, so it never names a window that is
        // going away. ChannelDialogDestroyed then finds no match and only resets openChannel_.
        const Handle closing = std::exchange(window, dialog::kNoDialog);
        DialogHost().Destroy(closing);
    }
}

void SceneLobby::OpenChannelDialog(ChannelDialog kind, int channel) {
    CloseChannelDialog(createDialogWindow_);
    CloseChannelDialog(enterDialogWindow_);
    // Must come after both closes, because a destroyed channel dialog sets openChannel_ to -1, and
    // before Create, because InitialiseEntry reads it to find the channel's texts.
    openChannel_ = channel;
    if (kind == ChannelDialog::kCreate) {
        createDialogWindow_ =
            DialogHost().Create(channel_dialogs::CreationTemplate(), dialogWindow_, SceneCreateDialogProc);
    } else {
        enterDialogWindow_ =
            DialogHost().Create(channel_dialogs::EntryTemplate(), dialogWindow_, SceneEnterDialogProc);
    }
}

// Enter arrives twice, as a key press and as a character. Without Shift the key press sends the
// text and the character is swallowed; with Shift both pass on to the previous filter, which
// leaves the line break to the control.
intptr_t SceneLobby::InputBoxProc(Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const bool enter = wParam == static_cast<uintptr_t>(dialog::kVkReturn);
    if (message == dialog::kKeyDown && enter && !DialogHost().IsShiftHeld()) {
        SendChatInput(dialog);
    } else if (message == dialog::kChar && (wParam == '\r' || wParam == '\n') &&
               !DialogHost().IsShiftHeld()) {
        // Plain Enter sends; it never breaks the line.
        return 1;
    }
    return savedInputBoxProc_ != nullptr ? savedInputBoxProc_(dialog, message, wParam, lParam)
                                         : dialog::kPassOn;
}

// Sends at most 511 bytes of the typed text. An empty input sends nothing, but the box is emptied
// in either case. The log is not touched here; chat lines enter it through the ChatLine message.
void SceneLobby::SendChatInput(Handle dialog) {
    dialog::CDialogHost& host = DialogHost();
    const std::string typed = host.GetText(dialog, lobby_dialog::kChatInput);
    const std::string_view message = CText::Cut(typed, lobby_dialog::kChatInputBytes);
    if (!message.empty()) {
        net_.Send(protocol::Chat{protocol::kChatToEverybody, std::string(message)});
    }
    host.SetText(dialog, lobby_dialog::kChatInput, "");
}

}  // namespace skarn::client
