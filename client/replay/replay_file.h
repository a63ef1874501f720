#pragma once

#include <string>
#include <vector>

#include "client/replay/replay_format.h"
#include "common/text/text_table.h"

namespace skarn::client {

namespace replay {

struct LoadedReplay {
    std::string path;
    ParsedReplay parsed;
};

// Reads and parses a whole file; an unreadable one has the fault kUnreadable.
LoadedReplay LoadReplay(const std::string& path);

// The box and standard-error text for a file with a fault: its path, then what is wrong.
std::string FaultMessage(const LoadedReplay& replay, text::Language language);

// One playable file of the replay folder, as the list shows it.
struct Listing {
    std::string path;
    int64_t startTime = 0;
    int channel = 0;
    std::string channelName;
    uint32_t length = 0;
};

// The replays in a folder that can be played, newest first; files that are refused are left out.
std::vector<Listing> ListReplays(const std::string& folder);

}  // namespace replay

}  // namespace skarn::client
