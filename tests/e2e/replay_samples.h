#pragma once

// Per-frame samples of a battle, as the battle driver logs them live and in playback, and their
// comparison.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace skarn::test {

struct UnitSample {
    int count = 0;
    int x = 0;
    int y = 0;
};

struct BattleSample {
    uint32_t time = 0;
    int chatLines = 0;
    std::map<std::pair<int, int>, UnitSample> units;  // by owner and slot
};

// One sample from a line "time chat | owner:slot:count:x:y ...".
BattleSample ParseSample(const std::string& line);
std::vector<BattleSample> ReadSamples(const std::filesystem::path& path);

// The times of the received records of a replay file.
std::vector<uint32_t> ReceivedRecordTimes(const std::filesystem::path& replay);

// How far a unit may be from its live position: the fastest unit (a field unit per 7 ms) over the
// longest live frame, a replay step and the time between the two samples. Live, a turn's end or a leg's
// start waits for the next frame; in the replay for the next step.
int PositionTolerance(const std::vector<BattleSample>& live);

struct Comparison {
    int compared = 0;
    int skipped = 0;  // replay samples next to a received message, where a frame's order decides
    int worstDistance = 0;
    std::vector<std::string> mismatches;
};

// Each replay sample against the live sample nearest in time: the same living units with the same
// counts, positions within the tolerance, the same number of chat lines. Homing missiles are left out:
// they steer a fixed step per frame, so their paths follow the frame rate. Samples within the window of a
// received message are skipped, and so are those with no live sample within one live frame.
Comparison CompareWithLive(const std::vector<BattleSample>& replay, const std::vector<BattleSample>& live,
                           const std::vector<uint32_t>& receivedTimes, int tolerance, uint32_t window);

}  // namespace skarn::test
