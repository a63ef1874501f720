#include <gtest/gtest.h>

#include "client/shell/net_client.h"
#include "client/shell/network_thread.h"
#include "common/text/text_table.h"
#include "engine/dialog/dialog_attach.h"
#include "engine/dialog/dialog_host.h"
#include "tests/client/shell/loopback_server.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/engine/dialog/dialog_driver.h"

namespace skarn::client {

using engine::CApplication;
using engine::CGraphics;
namespace dialog = engine::dialog;

namespace {

class DisconnectBoxTest : public skarn::test::OffscreenEngineTest {
protected:
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        CGraphics::EndScene();
        dialog::AttachDialogHost();
    }
    void TearDown() override { dialog::DetachDialogHost(); }
};

TEST_F(DisconnectBoxTest, AServerThatClosesTheConnectionGetsTheBoxAndEndsTheProgram) {
    CreateNetworkThread();
    skarn::test::LoopbackServer server;
    ASSERT_TRUE(NetClient().Connect(server.Address()));
    ASSERT_TRUE(server.Accept());
    server.Close();
    ASSERT_TRUE(skarn::test::DialogFramesUntil([] { return dialog::TopMessageBox() != 0; }));
    const dialog::Handle box = dialog::TopMessageBox();
    EXPECT_EQ(dialog::DialogHost().GetCaption(box), std::string(skarn::text::kDisconnectedCaption));
    EXPECT_EQ(dialog::DialogHost().GetText(box, 0), std::string(skarn::text::kDisconnectedFromServer));
    EXPECT_FALSE(CApplication::IsQuitRequested()) << "the program waits for the box";
    ASSERT_TRUE(skarn::test::ClickControl(box, dialog::kIdOk));
    StopNetworkThread();
    NetClient().Disconnect();
    EXPECT_TRUE(CApplication::IsQuitRequested());
}

}  // namespace

}  // namespace skarn::client
