/*
 * Checks that chat from a muted address reaches nobody, in the lobby or in a channel, while
 * commands still work and lifting the mute restores the chat. Silence is judged by order and not
 * by a timeout: after the muted chat the sender does something that others must see, and whatever
 * arrived before that is the complete record. Mutes set on the console are awaited in the log
 * before the next chat is sent.
 */
#include "tests/server/admin/admin_fixture.h"

namespace skarn::test {
namespace {

// The chat texts among the messages, server lines left out.
std::vector<std::string> ChatTexts(const std::vector<protocol::Bytes>& messages) {
    std::vector<std::string> texts;
    for (const protocol::Bytes& message : OfOpcode(messages, protocol::ChatLine::kOpcode)) {
        const auto line = protocol::Decode<protocol::ChatLine>(message);
        // Texts with the echo prefix are left out as well, so that the markers of the test helpers
        // do not pass for chat.
        if (line && line->kind != protocol::kChatLineServerMessage && !line->text.starts_with(kEchoPrefix)) {
            texts.push_back(line->text);
        }
    }
    return texts;
}

// What the listener received up to the lobby's news of a channel that the sender creates after
// its chat: the server handles the sender's messages in order, so any relay of the chat came first.
std::vector<protocol::Bytes> ChatThenChannel(TestClient& sender, TestClient& listener,
                                             const std::string& text, int channel) {
    sender.Send(ChatRequest(text));
    // Each call in a test names a channel not used before (0 to 3 below), so that its creation is
    // news.
    sender.Send(ChannelRequest(channel, "room", {"A", "B", "", ""}));
    std::vector<protocol::Bytes> received;
    while (auto message = listener.Next()) {
        if (OpcodeOf(*message) == protocol::ChannelInfo::kOpcode) {
            return received;
        }
        received.push_back(std::move(*message));
    }
    // Without the channel news an empty result would look like a successful mute, so the test is
    // failed here.
    ADD_FAILURE() << "no channel news after " << text;
    return received;
}

TEST(MuteTest, MutedChatReachesNobodyCommandsStillWorkAndTheMuteFollowsTheAddress) {
    ServerProcess::Options options = AdminServerOptions("Password=letmein\nLanguage=1\n");
    ServerProcess server(options);
    auto admin = AdministratorClient(server.Port(), "admin");
    auto listener = LoggedInClient(server.Port(), "listener");
    // The third login gets slot 2. It has an address of its own because the mute goes by address
    // and would otherwise hit the other clients too.
    auto muted = LoggedInClient(server.Port(), "muted", From(kBannedAddress));

    EXPECT_EQ(Replies(*admin, "/mute 2,5"), std::vector<std::string>{"Muted slot 2 for 5 min"});
    EXPECT_TRUE(server.WaitForLine("Mute #2 muted (127.0.0.2) by #0 admin"));

    EXPECT_TRUE(ChatTexts(ChatThenChannel(*muted, *listener, "lobby words", 0)).empty());
    EXPECT_TRUE(ReceivesServerLine(*muted, "You are muted for 5 more min."));
    // Dice does nothing, other commands answer.
    muted->Send(ChatRequest("/dice"));
    muted->Send(ChatRequest("/login letmein"));
    // The login was sent after the dice, so its answer shows that the server is done with both.
    EXPECT_TRUE(ReceivesServerLine(*muted, "Administrator mode on"));
    EXPECT_TRUE(ChatTexts(ChatThenChannel(*muted, *listener, "after dice", 1)).empty());

    muted->Close();
    // The slot must be free before the next login, because the unmute below expects the new
    // connection in slot 2.
    EXPECT_TRUE(server.WaitForLine("#2 Close"));
    // Logged in without the echo that LoggedInClient waits for: a muted chat has none.
    TestClient again(server.Port(), From(kBannedAddress));
    ASSERT_EQ(again.Login("again"), 0);
    EXPECT_TRUE(ChatTexts(ChatThenChannel(again, *listener, "reconnected", 2)).empty());

    EXPECT_EQ(Replies(*admin, "/unmute 2"), std::vector<std::string>{"Unmuted slot 2"});
    EXPECT_EQ(Replies(*admin, "/unmute 2"), std::vector<std::string>{"/unmute: not muted"});
    // The same route now delivers the chat, which shows that the empty results above came from the
    // mute.
    EXPECT_EQ(ChatTexts(ChatThenChannel(again, *listener, "free", 3)), std::vector<std::string>{"free"});
}

TEST(MuteTest, MutedTeamChatInAChannelReachesNobody) {
    ServerProcess server(AdminServerOptions("Language=1\n"));
    auto admin = AdministratorClient(server.Port(), "admin");
    auto muted = LoggedInClient(server.Port(), "muted", From(kBannedAddress));
    auto mate = LoggedInClient(server.Port(), "mate");
    muted->Send(ChannelRequest(0, "room", {"A", "B", "", ""}));
    ASSERT_TRUE(mate->WaitFor(protocol::ChannelInfo::kOpcode));
    for (TestClient* player : {muted.get(), mate.get()}) {
        player->Send(EntryRequest(0, 0));
        // Both players must be inside before the chat, or the mate's silence would prove nothing.
        ASSERT_TRUE(player->WaitFor(protocol::EnterAccepted::kOpcode));
    }
    server.SendConsoleLine("/mute 1");
    // The console and the client's connection have no order between them, so the log line must
    // appear before the chat is sent.
    ASSERT_TRUE(server.WaitForLine("Mute #1 muted (127.0.0.2) by console"));

    muted->Send(ChatRequest("team words", 0));
    EXPECT_TRUE(ReceivesServerLine(*muted, "You are muted until an operator unmutes you."));
    server.SendConsoleLine("/unmute 1");
    ASSERT_TRUE(server.WaitForLine("Unmute #1 muted (127.0.0.2) by console"));
    muted->Send(ChatRequest("spoken", 0));
    // Had the muted words been relayed, they would come before "spoken" and the list would hold
    // two entries.
    std::vector<std::string> heard;
    while (auto line = mate->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode)) {
        if (line->kind != protocol::kChatLineServerMessage) {
            heard.push_back(line->text);
        }
        if (line->text == "spoken") {
            break;
        }
    }
    EXPECT_EQ(heard, std::vector<std::string>{"spoken"});
}

}  // namespace
}  // namespace skarn::test
