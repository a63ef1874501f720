#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "client/replay/replay_list_dialog.h"
#include "client/shell/client_config.h"
#include "client/shell/net_client.h"
#include "client/shell/scene.h"

namespace skarn::client {

// The first scene: the connection dialog with the server list and the player's name. It connects,
// answers the server's greeting with the login and hands over to the lobby, or says why the attempt
// failed and lets the player try again. The title that follows a lost server offers the server and
// the name of the last attempt.
class SceneTitle final : public Scene {
public:
    explicit SceneTitle(CNetClient& net = NetClient(), std::string configFile = kClientConfigFile);
    ~SceneTitle() override;

    void Update() override;
    void Draw() override;
    bool DrawsEveryFrame() const override { return false; }
    void Receive(const uint8_t* message, size_t length) override;
    // The server's greeting asks for the login; its result ends the attempt.
    void On(const skarn::protocol::KeepAlive& keepAlive);
    void On(const skarn::protocol::LoginResult& login);
    intptr_t DialogProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t InputBoxProc(dialog::Handle dialog, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) override;
    void OnServerLost() override;

    // How long an attempt waits for the login result ([Config] ConnectTimeout).
    uint32_t AttemptTimeout() const { return attemptTimeout_; }
    // The program's start: no attempt to remember.
    static void ForgetLastAttempt();

    dialog::Handle DialogWindow() const { return dialogWindow_; }
    // The list of recorded battles, once the Replay button opened it.
    replay::ReplayListDialog* ReplayList() const { return replayList_.get(); }
    bool AttemptPending() const { return attemptStartTime_.load(std::memory_order_acquire) != kNoAttempt; }

private:
    static constexpr uint32_t kNoAttempt = 0xFFFFFFFF;

    void InitialiseDialog(dialog::Handle dialog);
    void StartAttempt();
    // Ends the pending attempt; false when there was none (another path ended it first).
    bool EndAttempt();
    // One box per failed attempt, then the controls take input again; a refusal keeps the
    // connection until the box is answered, a time-out closes it before the box.
    void ReportFailure(const char* text);
    void EnableInput();

    CNetClient& net_;
    std::string configFile_;
    uint32_t attemptTimeout_;
    dialog::Handle dialogWindow_ = dialog::kNoDialog;
    dialog::Procedure savedInputBoxProc_ = nullptr;
    // Written by the main thread and the network thread.
    std::atomic<uint32_t> attemptStartTime_{kNoAttempt};
    std::mutex nameLock_;
    std::string loginName_;
    std::unique_ptr<replay::ReplayListDialog> replayList_;
};

}  // namespace skarn::client
