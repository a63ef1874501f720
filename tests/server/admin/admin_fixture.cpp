/*
 * Drives the server's chat commands through a test client and picks the server's answers out of
 * everything received. The echo of a command marks the end of its answers, so an empty result
 * means that the server said nothing.
 */
#include "tests/server/admin/admin_fixture.h"

namespace skarn::test {

std::vector<std::string> ServerLines(const std::vector<protocol::Bytes>& messages) {
    std::vector<std::string> texts;
    for (const protocol::Bytes& message : OfOpcode(messages, protocol::ChatLine::kOpcode)) {
        const auto line = protocol::Decode<protocol::ChatLine>(message);
        if (line && line->kind == protocol::kChatLineServerMessage) {
            texts.push_back(line->text);
        }
    }
    return texts;
}

std::vector<std::string> Replies(TestClient& client, const std::string& command) {
    client.Send(ChatRequest(command));
    return ServerLines(UntilEcho(client, command));
}

std::unique_ptr<TestClient> AdministratorClient(uint16_t port, const std::string& name) {
    auto client = LoggedInClient(port, name);
    // ASSERT_EQ cannot be used in a function that returns a value, so a wrong answer is recorded
    // as a failure and the client is returned all the same.
    EXPECT_EQ(Replies(*client, "/tqii-"), std::vector<std::string>{"Welcome!"});
    return client;
}

bool ReceivesServerLine(TestClient& client, const std::string& text) {
    while (const auto line = client.WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode)) {
        if (line->kind == protocol::kChatLineServerMessage && line->text == text) {
            return true;
        }
    }
    return false;
}

bool RefusedAtAccept(uint16_t port, const char* address) {
    TestClient client(port, From(address));
    // The close is awaited first, so that the look for a message needs no waiting time of its own.
    return client.WaitClosed(5s) && client.Next(0ms, true) == std::nullopt;
}

}  // namespace skarn::test
