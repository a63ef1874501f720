#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/protocol/messages.h"
#include "tests/support/test_client.h"

namespace skarn::test {

// A CreateChannel with the given team names (empty: no team) and settings.
protocol::CreateChannel ChannelRequest(int index, const std::string& name, const protocol::TeamNames& teams,
                                       const std::string& password = "", bool fortresses = false,
                                       uint16_t maxEn = 500);
protocol::EnterChannel EntryRequest(int index, int team, const std::string& password = "", int atk = 40,
                                    int def = 30, int spd = 30, int weapon1 = 0, int weapon2 = 2);
protocol::Chat ChatRequest(const std::string& text, int addressee = protocol::kChatToEverybody);

// A client that logged in with the name and is in the lobby, its login messages taken; fails the
// test when the login is refused.
std::unique_ptr<TestClient> LoggedInClient(uint16_t port, const std::string& name,
                                           TestClient::Options options = {});

// Sends an everybody-chat with the tag and returns what arrived before its echo came back: since
// the server handles one client's messages in order, everything the earlier messages caused for
// this client is there. The echoes of other clients' tags are left out. Fails the test when the
// echo does not come.
inline constexpr char kEchoPrefix[] = "@sync ";
std::vector<protocol::Bytes> UntilEcho(TestClient& client, const std::string& tag);

// The messages of one opcode among the list.
std::vector<protocol::Bytes> OfOpcode(const std::vector<protocol::Bytes>& messages, uint8_t opcode);

}  // namespace skarn::test
