/*
 * Builds lobby requests for the tests, logs clients in and sorts what they receive. UntilEcho is
 * the synchronising step: it sends a marked chat line and gathers the messages that arrive before
 * the line returns, so a test can look at the effects of earlier requests without sleeping.
 * OfOpcode then narrows such a list to one kind of message.
 */
#include "tests/support/lobby_helpers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace skarn::test {

protocol::CreateChannel ChannelRequest(int index, const std::string& name, const protocol::TeamNames& teams,
                                       const std::string& password, bool fortresses, uint16_t maxEn) {
    protocol::CreateChannel request;
    request.channel = static_cast<uint8_t>(index);
    request.name = name;
    request.teams = teams;
    request.password = password;
    request.maxEn = maxEn;
    request.weaponSettings = {18, 20, 20, 10, 30, 5, 0, 0};
    request.options = fortresses ? protocol::kChannelHasBases : 0;
    return request;
}

// The int arguments are cut to one byte without a check: 256 becomes 0 and -1 becomes 255.
protocol::EnterChannel EntryRequest(int index, int team, const std::string& password, int atk, int def,
                                    int spd, int weapon1, int weapon2) {
    protocol::EnterChannel request;
    request.channel = static_cast<uint8_t>(index);
    request.team = static_cast<uint8_t>(team);
    request.atk = static_cast<uint8_t>(atk);
    request.def = static_cast<uint8_t>(def);
    request.spd = static_cast<uint8_t>(spd);
    request.weapon1 = static_cast<uint8_t>(weapon1);
    request.weapon2 = static_cast<uint8_t>(weapon2);
    request.password = password;
    return request;
}

protocol::Chat ChatRequest(const std::string& text, int addressee) {
    protocol::Chat chat;
    chat.addressee = static_cast<uint8_t>(addressee);
    chat.text = text;
    return chat;
}

std::unique_ptr<TestClient> LoggedInClient(uint16_t port, const std::string& name,
                                           TestClient::Options options) {
    auto client = std::make_unique<TestClient>(port, std::move(options));
    // EXPECT records a refused login but does not leave the function, so the caller gets a client
    // either way.
    EXPECT_EQ(client->Login(name), 0) << name;
    // The lobby entry follows the login result; the echo shows it is done.
    UntilEcho(*client, "logged in");
    return client;
}

// With serial at 6, the tag "in" is sent as the prefix followed by "in 7". If Next runs out first,
// a failure is recorded and the messages so far are returned.
std::vector<protocol::Bytes> UntilEcho(TestClient& client, const std::string& tag) {
    // Unique, so that another client's echo of the same tag is never taken for this one.
    static std::atomic<int> serial{0};
    const std::string text = kEchoPrefix + tag + " " + std::to_string(++serial);
    client.Send(ChatRequest(text));
    std::vector<protocol::Bytes> before;
    while (auto message = client.Next()) {
        if (OpcodeOf(*message) == protocol::ChatLine::kOpcode) {
            const auto line = protocol::Decode<protocol::ChatLine>(*message);
            if (line && line->text == text) {
                return before;
            }
            // Echoes of other clients, or late ones of this client, are dropped so that they do
            // not appear among the chat lines a test examines.
            if (line && line->text.starts_with(kEchoPrefix)) {
                continue;
            }
        }
        before.push_back(std::move(*message));
    }
    ADD_FAILURE() << "no echo of " << tag;
    return before;
}

// Copies the matches in order of arrival and leaves the input whole, so it can be filtered again
// for another opcode.
std::vector<protocol::Bytes> OfOpcode(const std::vector<protocol::Bytes>& messages, uint8_t opcode) {
    std::vector<protocol::Bytes> found;
    for (const protocol::Bytes& message : messages) {
        if (OpcodeOf(message) == opcode) {
            found.push_back(message);
        }
    }
    return found;
}

}  // namespace skarn::test
