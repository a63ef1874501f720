/*
 * Checks the playback of a battle against the samples logged while it was live. Text lines become
 * samples, the replay file yields the times of its received records, and the live frame times
 * yield the distance a unit may be off. The comparison takes all of these and reports what it
 * compared, skipped and found different. The times have to be milliseconds on one common clock,
 * and the received times have to ascend, because they are searched by halves.
 */
#include "tests/e2e/replay_samples.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "client/replay/replay_format.h"
#include "common/protocol/opcodes.h"

namespace skarn::test {

namespace replay = client::replay;

namespace {

// Live frames come about 17 ms apart; a replay sample with no live one this close is not compared.
constexpr uint32_t kLiveFrameMilliseconds = 17;
constexpr uint32_t kReplayStepMilliseconds = 16;
constexpr uint32_t kMillisecondsPerFieldUnit = 7;

// A homing missile steers a fixed step per frame, so its path follows the frame rate of whoever draws
// it, live or in the replay; every other unit moves by the clock.
bool StepsPerFrame(const std::pair<int, int>& unit) {
    // The pair is owner and slot. An owner from kParticipants up is never taken for a missile's,
    // whatever its slot.
    return unit.first < protocol::kParticipants && unit.second >= protocol::kFirstMissile;
}

// The units that move by the clock.
std::map<std::pair<int, int>, UnitSample> ClockedUnits(const BattleSample& sample) {
    // A filtered copy, so that missiles count neither in the number of units nor in the pairing by
    // key.
    std::map<std::pair<int, int>, UnitSample> units;
    for (const auto& [key, unit] : sample.units) {
        if (!StepsPerFrame(key)) {
            units.emplace(key, unit);
        }
    }
    return units;
}

uint32_t Apart(uint32_t a, uint32_t b) {
    // Unsigned subtraction would wrap for a smaller first time: 5 - 8 gives 4294967293, not 3.
    return a > b ? a - b : b - a;
}

}  // namespace

BattleSample ParseSample(const std::string& line) {
    BattleSample sample;
    std::istringstream words(line);
    std::string bar;
    // The bar is read only to step over it. From "1200 2 | 0:1:50:300:400" come time 1200, 2 chat
    // lines and, for owner 0 and slot 1, a count of 50 at 300,400. Nothing after the bar leaves
    // the units empty.
    words >> sample.time >> sample.chatLines >> bar;
    for (std::string unit; words >> unit;) {
        std::replace(unit.begin(), unit.end(), ':', ' ');
        std::istringstream fields(unit);
        int owner = 0;
        int slot = 0;
        UnitSample state;
        fields >> owner >> slot >> state.count >> state.x >> state.y;
        // A key repeated within a line keeps its last state.
        sample.units[{owner, slot}] = state;
    }
    return sample;
}

std::vector<BattleSample> ReadSamples(const std::filesystem::path& path) {
    std::vector<BattleSample> samples;
    // A file that cannot be opened gives no lines and so an empty result, not an error.
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            samples.push_back(ParseSample(line));
        }
    }
    return samples;
}

std::vector<uint32_t> ReceivedRecordTimes(const std::filesystem::path& replayPath) {
    std::ifstream in(replayPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const replay::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const replay::ParsedReplay parsed = replay::Parse(bytes.data(), bytes.size());
    std::vector<uint32_t> times;
    for (const replay::Record& record : parsed.records) {
        if (record.direction == replay::Direction::kReceived) {
            times.push_back(record.time);
        }
    }
    return times;
}

int PositionTolerance(const std::vector<BattleSample>& live) {
    uint32_t longestFrame = kLiveFrameMilliseconds;
    for (size_t k = 1; k < live.size(); ++k) {
        // The samples have to be in time order, since a step back would wrap to a huge frame.
        // Starting from the usual frame length covers zero or one sample.
        longestFrame = std::max(longestFrame, live[k].time - live[k - 1].time);
    }
    const uint32_t slack = longestFrame + kReplayStepMilliseconds + kLiveFrameMilliseconds;
    // Rounds up to whole field units. With a longest frame of 40 ms the slack is 40 + 16 + 17 = 73
    // ms, and (73 + 6) / 7 gives 11.
    return static_cast<int>((slack + kMillisecondsPerFieldUnit - 1) / kMillisecondsPerFieldUnit);
}

Comparison CompareWithLive(const std::vector<BattleSample>& replay, const std::vector<BattleSample>& live,
                           const std::vector<uint32_t>& receivedTimes, int tolerance, uint32_t window) {
    Comparison result;
    for (const BattleSample& played : replay) {
        // Finds the first received time not before the window, whose start is held at 0 early in
        // the battle. With a window of 50 and a sample at 1000 the search starts at 950, and a hit
        // up to 1050 skips the sample. Later times need no look, as they ascend.
        const auto near = std::lower_bound(receivedTimes.begin(), receivedTimes.end(),
                                           played.time > window ? played.time - window : 0);
        const auto nearest = std::min_element(live.begin(), live.end(), [&](const auto& a, const auto& b) {
            return Apart(a.time, played.time) < Apart(b.time, played.time);
        });
        // The end check has to precede the distance check, which dereferences nearest. Without
        // live samples every replay sample is skipped, so a result without mismatches says little
        // unless compared is above 0.
        if ((near != receivedTimes.end() && *near <= played.time + window) || nearest == live.end() ||
            Apart(nearest->time, played.time) > kLiveFrameMilliseconds) {
            ++result.skipped;
            continue;
        }
        ++result.compared;
        std::ostringstream fault;
        if (played.chatLines != nearest->chatLines) {
            fault << " chat " << played.chatLines << " vs " << nearest->chatLines;
        }
        const auto playedUnits = ClockedUnits(played);
        const auto liveUnits = ClockedUnits(*nearest);
        // The loop below visits only the replay's units; a unit found only in the live sample
        // shows up through this count.
        if (playedUnits.size() != liveUnits.size()) {
            fault << " units " << playedUnits.size() << " vs " << liveUnits.size();
        }
        for (const auto& [key, unit] : playedUnits) {
            const auto other = liveUnits.find(key);
            if (other == liveUnits.end()) {
                fault << " unit " << key.first << ":" << key.second << " only in the replay";
                continue;
            }
            // The larger of the two axis differences counts, so 3 across and 5 down is a distance
            // of 5.
            const int distance =
                std::max(std::abs(unit.x - other->second.x), std::abs(unit.y - other->second.y));
            // Kept even when it is within the tolerance, so the result shows how close a passing
            // run came.
            result.worstDistance = std::max(result.worstDistance, distance);
            if (unit.count != other->second.count || distance > tolerance) {
                fault << " unit " << key.first << ":" << key.second << " " << unit.count << "@" << unit.x
                      << "," << unit.y << " vs " << other->second.count << "@" << other->second.x << ","
                      << other->second.y;
            }
        }
        // All faults of one sample go into a single entry, so mismatches never outnumber the
        // compared samples.
        if (!fault.str().empty()) {
            result.mismatches.push_back("at " + std::to_string(played.time) + " (live " +
                                        std::to_string(nearest->time) + "):" + fault.str());
        }
    }
    return result;
}

}  // namespace skarn::test
