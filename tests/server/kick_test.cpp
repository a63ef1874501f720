/*
 * Runs the server's tables, log and dialog inside the test process, so that a kick can be called
 * directly while real clients talk to the listening port. A kick by slot goes through the tables
 * to the connection, and its effects are read in three places: at the clients, in the log lines
 * and in the dialog's user rows. Clients take slots in the order they connect, which is why the
 * tests log them in one at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "server/console/operator_actions.h"
#include "server/console/server_dialog.h"
#include "server/log/server_log.h"
#include "server/net/server_tables.h"
#include "tests/support/lobby_helpers.h"
#include "tests/support/test_client.h"

namespace skarn::test {
using server::CServerDialog;
using server::CServerLog;
using server::KickSelected;
using server::ServerSettings;
using server::ServerTables;
namespace {

// The server's parts in this process, without a console or log file.
class InProcessServer {
public:
    InProcessServer() : log_(dialog_), tables_(dialog_, log_, ServerSettings{}, 0) {
        tables_.Open();
        // The port reads 0 until the listener is up, so no client can be given a port before this
        // loop ends.
        while (tables_.ListeningPort() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ServerTables& Tables() { return tables_; }
    CServerDialog& Dialog() { return dialog_; }
    uint16_t Port() const { return tables_.ListeningPort(); }
    bool Logged(std::string_view text) {
        const auto lines = dialog_.LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // Waits up to five seconds for a log line with the text.
    bool WaitLogged(std::string_view text) {
        for (int wait = 0; wait < 1000 && !Logged(text); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Looks once more after the last sleep, so a line that came during it still counts.
        return Logged(text);
    }

private:
    // The order of these members matters: the log takes the dialog, and the tables take both, so
    // each must be constructed before its user and destroyed after it.
    CServerDialog dialog_;
    CServerLog log_;
    ServerTables tables_;
};

TEST(KickTest, KickEndsTheConnectionLikeADisconnection) {
    InProcessServer server;
    auto kicked = LoggedInClient(server.Port(), "kicked");
    auto other = LoggedInClient(server.Port(), "other");
    EXPECT_EQ(server.Dialog().UserLines()[0], "#0 kicked");

    KickSelected(server.Tables(), 0);
    EXPECT_TRUE(kicked->WaitClosed(std::chrono::seconds(2)));
    const auto left = other->WaitFor<protocol::MemberLeft>(protocol::MemberLeft::kOpcode);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->index, 0);
    const auto counts = other->WaitFor<protocol::LobbyCounts>(protocol::LobbyCounts::kOpcode);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->lobby, 1);
    EXPECT_TRUE(server.WaitLogged("#0 Close"));
    // Checked after the close line has been seen, when the reason for the ending would already be
    // logged.
    EXPECT_FALSE(server.Logged("Signal timeout"));
    EXPECT_EQ(server.Dialog().UserLines()[0], "");
}

TEST(KickTest, KickWithoutSelectionOrObjectDoesNothing) {
    InProcessServer server;
    TestClient client(server.Port());
    ASSERT_EQ(client.Login("stays"), 0);
    KickSelected(server.Tables(), std::nullopt);
    KickSelected(server.Tables(), 7);
    // The answer to this chat shows that the connection still carries data both ways after the two
    // kicks.
    client.SendBytes(protocol::Encode(protocol::Chat{.addressee = 4, .text = "ping"}));
    EXPECT_TRUE(client.WaitFor(protocol::ChatLine::kOpcode));
    EXPECT_FALSE(client.WaitClosed(std::chrono::milliseconds(0)));
}

TEST(KickTest, KicksClosesAndSendsRacingEachOtherAreSafe) {
    InProcessServer server;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<TestClient>(server.Port()));
        ASSERT_EQ(clients.back()->Login("r" + std::to_string(i)), 0);
    }
    std::atomic<bool> stop{false};
    std::thread talker([&] {
        while (!stop) {
            for (auto& client : clients) {
                client->SendBytes(protocol::Encode(protocol::Chat{.addressee = 4, .text = "flood"}));
            }
        }
    });
    // Slots 0, 2, 4 and 6 are kicked; the other four are left for Close to end while the talker is
    // still sending.
    for (int slot = 0; slot < 8; slot += 2) {
        server.Tables().Kick(slot);
    }
    server.Tables().Close();
    stop = true;
    talker.join();
    for (auto& client : clients) {
        EXPECT_TRUE(client->WaitClosed(std::chrono::seconds(2)));
    }
    EXPECT_TRUE(server.Logged("Socket Close"));
    EXPECT_FALSE(server.Logged("Caught exception"));
}

}  // namespace
}  // namespace skarn::test
