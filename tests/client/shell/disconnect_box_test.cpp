#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "client/scenes/scene_title.h"
#include "client/scenes/title_dialog.h"
#include "client/shell/game_main.h"
#include "client/shell/net_client.h"
#include "client/shell/network_thread.h"
#include "common/text/text_table.h"
#include "engine/dialog/dialog_attach.h"
#include "engine/dialog/dialog_host.h"
#include "tests/client/shell/loopback_server.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/engine/dialog/dialog_driver.h"
#include "tests/support/temp_dir.h"

namespace skarn::client {

using engine::CApplication;
using engine::CGraphics;
namespace dialog = engine::dialog;

namespace {

using dialog::DialogHost;

// The title scene reads its servers from the test's own file.
std::string& TitleConfig() {
    static std::string path;
    return path;
}

// The frame loop of GameMain, one frame at a time, on the real window and dialog host.
class DisconnectBoxTest : public skarn::test::OffscreenEngineTest {
protected:
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        CGraphics::EndScene();
        dialog::AttachDialogHost();
        MarkFrameThread();
        SceneTitle::ForgetLastAttempt();
        TitleConfig() = (folder.Path() / "config.ini").string();
        std::ofstream(TitleConfig()) << "[ServerList]\nServer0=127.0.0.1:9\nServer1=" << server.Address()
                                     << "\n";
        savedTitle =
            RegisterScene(kSceneTitle, []() -> Scene* { return new SceneTitle(NetClient(), TitleConfig()); });
        currentScene.store(CreateScene(kSceneTitle));
        CreateNetworkThread();
    }
    void TearDown() override {
        StopNetworkThread();
        NetClient().Disconnect();
        DestroyCurrentScene();
        RegisterScene(kSceneTitle, savedTitle);
        dialog::DetachDialogHost();
    }

    static bool Frame() {
        const bool running = skarn::engine::PumpMessages();
        RunFrame();
        return running;
    }
    static bool FramesUntil(const std::function<bool()>& condition, int limit = 2000) {
        for (int i = 0; i < limit && !condition(); ++i) {
            Frame();
        }
        return condition();
    }
    static SceneTitle* Title() { return dynamic_cast<SceneTitle*>(currentScene.load()); }
    static dialog::Handle TitleDialog() {
        return Title() != nullptr ? Title()->DialogWindow() : dialog::kNoDialog;
    }

    skarn::test::TempDir folder;
    skarn::test::LoopbackServer server;
    SceneFactory savedTitle = nullptr;
};

TEST_F(DisconnectBoxTest, ALostServerShowsOneBoxAndGoesBackToTheTitleWithTheServerAndName) {
    ASSERT_NE(Title(), nullptr);
    // The attempt takes its start from the frame clock.
    Frame();
    DialogHost().SetSelection(TitleDialog(), title_dialog::kServerList, 1);
    DialogHost().SetText(TitleDialog(), title_dialog::kNameBox, "pilot");
    DialogHost().SendCommand(TitleDialog(), title_dialog::kConnectButton);
    ASSERT_TRUE(Title()->AttemptPending());
    // The connection drops while the login attempt is pending.
    ASSERT_TRUE(server.Accept());
    server.Close();

    // The box is modal on the frame loop's thread: the user answers it from within its own frames.
    std::vector<std::pair<std::string, std::string>> boxes;
    const auto answerer = skarn::engine::AddPumpCallback([&] {
        if (const dialog::Handle box = dialog::TopMessageBox()) {
            boxes.emplace_back(DialogHost().GetCaption(box), DialogHost().GetText(box, 0));
            DialogHost().PostCommand(box, dialog::kIdOk);
        }
    });
    // A scene may reuse the memory of the one it replaces; its dialog is a new one.
    const dialog::Handle firstDialog = TitleDialog();
    ASSERT_TRUE(FramesUntil([&] { return Title() != nullptr && TitleDialog() != firstDialog; }));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].first, std::string(skarn::text::kDisconnectedCaption));
    EXPECT_EQ(boxes[0].second, std::string(skarn::text::kDisconnectedFromServer));
    EXPECT_FALSE(CApplication::IsQuitRequested()) << "the program goes on";
    EXPECT_EQ(DialogHost().GetSelection(TitleDialog(), title_dialog::kServerList), 1);
    EXPECT_EQ(DialogHost().GetText(TitleDialog(), title_dialog::kNameBox), "pilot");
    EXPECT_TRUE(DialogHost().IsControlEnabled(TitleDialog(), title_dialog::kConnectButton));
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
    }
    skarn::engine::RemovePumpCallback(answerer);
    EXPECT_EQ(boxes.size(), 1u) << "one box only";

    // Leaving the title for good and coming back by choice offers nothing.
    DestroyCurrentScene();
    currentScene.store(CreateScene(kSceneTitle));
    EXPECT_EQ(DialogHost().GetSelection(TitleDialog(), title_dialog::kServerList), 0);
    EXPECT_EQ(DialogHost().GetText(TitleDialog(), title_dialog::kNameBox), "");
    EXPECT_EQ(FrameThreadNetworkWaits(), 0u);
}

}  // namespace

}  // namespace skarn::client
