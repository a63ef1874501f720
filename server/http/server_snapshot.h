#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/protocol/messages.h"

namespace skarn::server {

class ServerTables;

// What the status and metrics pages show of the running server, read in one short pass.
struct ServerSnapshot {
    struct Team {
        std::string name;  // Shift-JIS
        int members = 0;
    };
    struct Channel {
        int number = 0;    // 1..6, as players see them
        std::string name;  // Shift-JIS
        bool locked = false;
        bool password = false;
        std::array<Team, protocol::kTeams> teams;
        int participants = 0;
    };

    bool open = false;
    // Occupied slots, logged in or not.
    int connections = 0;
    int players = 0;
    int lobby = 0;
    std::vector<Channel> channels;
};

// Takes the open lock, and the channel table lock only while the channels are copied.
ServerSnapshot TakeSnapshot(ServerTables& tables);

}  // namespace skarn::server
