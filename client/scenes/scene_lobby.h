#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "client/shell/net_client.h"
#include "client/shell/scene.h"

namespace skarn::client {

// The scene between the login and a battle: the six channels with their teams and head counts,
// the lobby's members, the chat, and the channel dialogs. Its dialog's controls are its model.
class SceneLobby final : public Scene {
public:
    // Chat logs are saved into logFolder (the program's folder).
    explicit SceneLobby(CNetClient& net = NetClient(), std::filesystem::path logFolder = ".");
    ~SceneLobby() override;

    void Update() override;
    void Draw() override;
    bool DrawsEveryFrame() const override { return false; }
    void Receive(const uint8_t* message, size_t length) override;
    // What the server sends to the lobby; a lobby position outside 0..119 changes nothing.
    void On(const skarn::protocol::ChannelInfo& info);
    void On(const skarn::protocol::ChannelDeleted& deleted);
    void On(const skarn::protocol::MemberInfo& member);
    void On(const skarn::protocol::MemberLeft& left);
    void On(const skarn::protocol::LobbyCounts& counts);
    void On(const skarn::protocol::ChatLine& line);
    void On(const skarn::protocol::KeepAlive& keepAlive);
    // The battle starts: the battle model gets the channel's settings and the scene switches.
    void On(const skarn::protocol::EnterAccepted& accepted);
    intptr_t DialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t InputBoxProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) override;
    intptr_t CreateDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) override;
    intptr_t EnterDialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) override;

    // Main thread: appends a block of text to the chat log, dropping its oldest lines first.
    void AppendToLog(const std::string& text);
    // Main thread: saves the chat log as "%m%d_%H%M.txt" of the given local time; the file's name, or
    // empty when it could not be written.
    std::string SaveChatLog(const std::tm& localTime);

    dialog::Handle DialogWindow() const { return dialogWindow_; }
    dialog::Handle CreateDialogWindow() const { return createDialogWindow_; }
    dialog::Handle EnterDialogWindow() const { return enterDialogWindow_; }
    int OpenChannel() const { return openChannel_; }

private:
    enum class ChannelDialog { kCreate, kEnter };

    void InitialiseDialog(dialog::Handle dialog);
    intptr_t Command(int id);
    void CreateOrDelete(int channel);
    void OpenChannelDialog(ChannelDialog kind, int channel);
    void CloseChannelDialog(dialog::Handle& window);
    bool ChannelExists(int channel);
    void BackToTitle();
    void SendChatInput(dialog::Handle dialog);

    void InitialiseEntry(dialog::Handle dialog);
    void MoveTrackbar(dialog::Handle dialog, int trackbar);
    void SubmitCreation(dialog::Handle dialog);
    void SubmitEntry(dialog::Handle dialog);
    // The OK (submit) and Cancel buttons and the end that both channel dialogs share.
    intptr_t ChannelDialogCommand(dialog::Handle dialog, uintptr_t wParam,
                                  void (SceneLobby::*submit)(dialog::Handle));
    void ChannelDialogDestroyed(dialog::Handle dialog, dialog::Handle& window);

    CNetClient& net_;
    std::filesystem::path logFolder_;
    dialog::Handle dialogWindow_ = dialog::kNoDialog;
    dialog::Procedure savedInputBoxProc_ = nullptr;
    dialog::Handle createDialogWindow_ = dialog::kNoDialog;
    dialog::Handle enterDialogWindow_ = dialog::kNoDialog;
    int openChannel_ = -1;
};

}  // namespace skarn::client
