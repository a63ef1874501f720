/*
 * Follows connection attempts of the title scene from the typed name to a refusal, a time-out or
 * the lobby. Each test writes a config file, builds the scene from it, types a name and clicks
 * connect; the server's answers are then handed to the scene on a second thread while message
 * boxes are answered. Time is the frameTime global, which the tests move by hand before calling
 * Update, so no test waits for a real time-out. The scene reads its config when it is built, which
 * is why WriteConfig has to come before Build.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "client/scenes/scene_lobby.h"
#include "client/scenes/scene_title.h"
#include "client/scenes/title_dialog.h"
#include "common/protocol/messages.h"
#include "common/text/text_table.h"
#include "engine/dialog/dialog_state.h"
#include "tests/client/scenes/scene_fixture.h"
#include "tests/client/shell/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;
namespace text = skarn::text;
using dialog::DialogHost;
using scenes_test::BoxAnswerer;
using scenes_test::Bytes;
using scenes_test::Sjis;

// A port on which nothing answers: the attempt stays pending until the test answers for the server.
constexpr char kQuietServer[] = "127.0.0.1:9";

class TitleSceneTest : public scenes_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        WriteConfig(std::string("[ServerList]\nServer0=") + kQuietServer + "\n");
    }

    // Replaces the earlier contents. The stream is a temporary, so the file is written out and
    // closed when the statement ends, before a scene reads it.
    void WriteConfig(const std::string& contents) { std::ofstream(ConfigPath()) << contents; }
    std::string ConfigPath() const { return (folder.Path() / "config.ini").string(); }

    // The scene becomes the current one and is ended through DestroyCurrentScene, so a test that
    // builds a second one destroys the first before it.
    SceneTitle& Build() {
        scene = new SceneTitle(net, ConfigPath());
        return *scene;
    }
    dialog::Handle Dialog() const { return scene->DialogWindow(); }
    void TypeName(const std::string& name) { DialogHost().SetText(Dialog(), title_dialog::kNameBox, name); }
    void ClickConnect() {
        DialogHost().SendCommand(Dialog(), title_dialog::kConnectButton);
        Pump();
    }
    bool Enabled(int id) { return DialogHost().IsControlEnabled(Dialog(), id); }
    void ReceiveFromNetwork(const protocol::Bytes& message, BoxAnswerer& boxes) {
        OnNetworkThread([&] { scene->Receive(message.data(), message.size()); }, &boxes);
    }

    skarn::test::TempDir folder;
    SceneTitle* scene = nullptr;
};

TEST_F(TitleSceneTest, NameMustHoldOneToEighteenBytes) {
    struct Case {
        std::string name;
        bool starts;
    };
    // The limit counts CP932 bytes, not characters: nine kana of two bytes fill it just as 18
    // letters do.
    const Case cases[] = {
        {"", false},
        {Sjis("あいうえおかきくけ"), true},         // 18 bytes
        {Sjis("あいうえおかきくけ") + "x", false},  // 19 bytes
        {std::string(18, 'a'), true},
        {std::string(19, 'a'), false},
    };
    for (const Case& c : cases) {
        BoxAnswerer boxes;
        Build();
        TypeName(c.name);
        ClickConnect();
        EXPECT_EQ(scene->AttemptPending(), c.starts) << c.name.size() << " bytes";
        // While an attempt runs the connect button is off, so a second one cannot be started by a
        // click.
        EXPECT_EQ(Enabled(title_dialog::kConnectButton), !c.starts);
        EXPECT_TRUE(boxes.shown.empty()) << "a refused name shows nothing";
        DestroyCurrentScene();
        Pump();
    }
}

TEST_F(TitleSceneTest, ServerListFollowsKeyOrderWithoutGaps) {
    std::string twenty = "[ServerList]\n";
    // The keys are written from 19 down to 0, so the order of the file cannot give the expected
    // rows. Sorting the keys as text would fail too, with Server10 ahead of Server2.
    for (int n = 19; n >= 0; --n) {
        twenty += "Server" + std::to_string(n) + "=host" + std::to_string(n) + "\n";
    }
    WriteConfig(twenty);
    Build();
    ASSERT_EQ(DialogHost().GetRowCount(Dialog(), title_dialog::kServerList), 20);
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(DialogHost().GetRow(Dialog(), title_dialog::kServerList, n), "host" + std::to_string(n));
    }
    EXPECT_EQ(DialogHost().GetSelection(Dialog(), title_dialog::kServerList), 0);
    DestroyCurrentScene();

    // With Server3 as the sole key the list has one row, not three empty ones before it, and that
    // row is selected.
    WriteConfig("[ServerList]\nServer3=lonely.example\n");
    Build();
    EXPECT_EQ(DialogHost().GetRowCount(Dialog(), title_dialog::kServerList), 1);
    EXPECT_EQ(DialogHost().GetText(Dialog(), title_dialog::kServerList), "lonely.example");
}

TEST_F(TitleSceneTest, EmptyServerListRefusesTheAttempt) {
    // The file has no server section at all. A good name alone must not start an attempt, and the
    // refusal is silent.
    WriteConfig("[Config]\nLanguage=0\n");
    BoxAnswerer boxes;
    Build();
    TypeName("pilot");
    ClickConnect();
    EXPECT_FALSE(scene->AttemptPending());
    EXPECT_TRUE(Enabled(title_dialog::kConnectButton));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TitleSceneTest, EnterInTheNameBoxActsAsConnect) {
    Build();
    TypeName("pilot");
    EXPECT_EQ(SceneInputBoxProc(Dialog(), dialog::kKeyDown, dialog::kVkReturn, title_dialog::kNameBox),
              dialog::kPassOn);
    EXPECT_FALSE(Enabled(title_dialog::kNameBox)) << "the box disables itself first";
    // The key press just disables the box and leaves the connect itself to queued work, so the
    // attempt is pending after the pump and not before.
    Pump();
    EXPECT_TRUE(scene->AttemptPending());
    EXPECT_FALSE(Enabled(title_dialog::kConnectButton));

    // When the checks start nothing, the box takes input again.
    DestroyCurrentScene();
    Build();
    TypeName(std::string(19, 'n'));
    SceneInputBoxProc(Dialog(), dialog::kKeyDown, dialog::kVkReturn, title_dialog::kNameBox);
    Pump();
    EXPECT_FALSE(scene->AttemptPending());
    EXPECT_TRUE(Enabled(title_dialog::kNameBox));
}

TEST_F(TitleSceneTest, GreetingSendsTheNameTakenAtTheStart) {
    BoxAnswerer boxes;
    Build();
    TypeName(Sjis("提督"));
    ClickConnect();
    // Changing the box after the click must not matter: the login carries the name that was
    // checked when the attempt began.
    TypeName("changed later");
    // The server's first keep-alive serves as the greeting that the scene answers with its login.
    ReceiveFromNetwork(Bytes(protocol::KeepAlive{}), boxes);
    const auto logins = net.All<protocol::Login>(protocol::Login::kOpcode);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].name, Sjis("提督"));
    EXPECT_EQ(logins[0].version, protocol::kProgramVersion);
}

TEST_F(TitleSceneTest, RefusalShowsOneBoxAndNoTimeOutFollows) {
    struct Case {
        uint8_t result;
        int english;
        std::string text;
    };
    // The texts follow the language chosen, while the caption is "Error" in both.
    const Case cases[] = {
        {protocol::login_result::kServerFull, 0, text::kServerCrowded.Cp932()},
        {protocol::login_result::kVersionDiffers, 0, text::kVersionDiffers.Cp932()},
        {protocol::login_result::kServerFull, 1, "The server is full."},
        {protocol::login_result::kVersionDiffers, 1,
         "The server runs another version.\nPlease get the latest version."},
    };
    for (const Case& c : cases) {
        text::SetLanguage(c.english != 0 ? text::Language::kEnglish : text::Language::kJapanese);
        BoxAnswerer boxes;
        Build();
        TypeName("pilot");
        ClickConnect();
        ASSERT_TRUE(scene->AttemptPending());
        ReceiveFromNetwork(Bytes(protocol::LoginResult{c.result}), boxes);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_EQ(boxes.shown[0].owner, Dialog());
        EXPECT_TRUE(Enabled(title_dialog::kConnectButton));
        EXPECT_TRUE(Enabled(title_dialog::kNameBox));
        EXPECT_FALSE(scene->AttemptPending());

        // Moves the clock past the time-out. If the refusal had left the attempt pending, this
        // Update would show a second box.
        frameTime.store(frameTime.load() + scene->AttemptTimeout() + 500);
        scene->Update();
        EXPECT_EQ(boxes.shown.size(), 1u) << "no time-out box after a refusal";
        DestroyCurrentScene();
        Pump();
    }
}

TEST_F(TitleSceneTest, UnknownResultChangesNothingAndTheAttemptTimesOut) {
    BoxAnswerer boxes;
    Build();
    TypeName("pilot");
    // The clock stands still unless a test moves it, so the value read here is also the time at
    // which the attempt starts.
    const uint32_t start = frameTime.load();
    ClickConnect();
    ReceiveFromNetwork(Bytes(protocol::LoginResult{3}), boxes);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(scene->AttemptPending());

    // One tick before the limit nothing happens; at exactly the limit the attempt ends.
    frameTime.store(start + scene->AttemptTimeout() - 1);
    scene->Update();
    EXPECT_TRUE(boxes.shown.empty());

    frameTime.store(start + scene->AttemptTimeout());
    scene->Update();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kConnectionFailed.Cp932());
    EXPECT_FALSE(scene->AttemptPending());
    EXPECT_TRUE(Enabled(title_dialog::kConnectButton));
    EXPECT_TRUE(Enabled(title_dialog::kNameBox));

    // The time-out ends the attempt, so a much later Update must not report it again.
    frameTime.store(start + 10 * scene->AttemptTimeout());
    scene->Update();
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(TitleSceneTest, TimeOutClosesTheConnectionBeforeItsOneBox) {
    // A real server on the loopback address is needed here, because the test has to see the
    // connection close from the other end.
    skarn::test::LoopbackServer server;
    WriteConfig("[Config]\nConnectTimeout=2000\n[ServerList]\nServer0=" + server.Address() + "\n");
    BoxAnswerer boxes;
    Build();
    EXPECT_EQ(scene->AttemptTimeout(), 2000u);
    TypeName("pilot");
    const uint32_t start = frameTime.load();
    ClickConnect();
    ASSERT_TRUE(server.Accept());
    bool closedWhenShown = false;
    // Replaces the pump that the answerer installed, so it must come after its constructor. It
    // runs while the box is open, notes whether the server has seen the close, and then answers
    // the box.
    DialogHost().InternalState().framePump = [&] {
        closedWhenShown = server.WaitClosed();
        boxes.PumpAndAnswer();
        return true;
    };
    frameTime.store(start + 1999);
    scene->Update();
    EXPECT_TRUE(boxes.shown.empty());
    frameTime.store(start + 2000);
    scene->Update();
    EXPECT_TRUE(closedWhenShown) << "the server saw the close before the box";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kConnectionFailed.Cp932());
    EXPECT_TRUE(Enabled(title_dialog::kConnectButton));
}

TEST_F(TitleSceneTest, TimeOutCountsAcrossTheClockWrap) {
    BoxAnswerer boxes;
    // Starts 256 ticks before the 32-bit clock returns to zero. With a time-out of 2000, for
    // example, the clock would then read 1744, and the unsigned difference from the start is still
    // 2000.
    frameTime.store(0xFFFFFF00u);
    Build();
    TypeName("pilot");
    ClickConnect();
    frameTime.store(0xFFFFFF00u + scene->AttemptTimeout());  // wraps past zero
    scene->Update();
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(TitleSceneTest, AcceptedLoginSwitchesToTheLobby) {
    BoxAnswerer boxes;
    Build();
    TypeName("pilot");
    ClickConnect();
    ReceiveFromNetwork(Bytes(protocol::LoginResult{protocol::login_result::kAccepted}), boxes);
    EXPECT_TRUE(boxes.shown.empty());
    // The lobby has replaced the title scene, so the check goes through currentScene and no longer
    // through the fixture's pointer.
    EXPECT_NE(dynamic_cast<SceneLobby*>(currentScene.load()), nullptr);
    EXPECT_EQ(sceneSwitchInProgress.load(), 0);
}

}  // namespace

}  // namespace skarn::client
