// Replays of a full battle: twenty participants for ten minutes, as one of them records it. Reports the
// file size per minute, how long loading the file takes (against reading its bytes alone) and how long
// a seek to its end takes (against running the same model frames with no messages).
//
// The traffic is what one client of a busy channel sees, per second: every participant's fleets send
// two courses (relayed to all), one attack in two seconds with its effect and the count that follows,
// a searcher or missile launch in five seconds, the own client's share of all this sent, keep-alives,
// and a chat line every ten seconds.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/battle/battle_state.h"
#include "client/battle/scene_battle.h"
#include "client/replay/playback.h"
#include "client/replay/replay_file.h"
#include "client/replay/replay_writer.h"
#include "client/replay/scene_battle_sink.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "common/protocol/messages.h"

namespace {

namespace protocol = skarn::protocol;
namespace replay = skarn::client::replay;
using skarn::client::Battle;
using skarn::client::SceneBattle;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBattleMilliseconds = 10 * 60 * 1000;
constexpr int kParticipants = 20;
constexpr int kLocal = 3;
constexpr int kFleetsEach = 5;
constexpr int kRuns = 5;

double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

template <typename Message>
void Add(replay::Writer& writer, uint32_t time, const Message& message,
         replay::Direction direction = replay::Direction::kReceived) {
    writer.Append({time, direction, protocol::Encode(message)}, time);
}

protocol::Course CourseFor(int owner, int unit, uint32_t time) {
    protocol::Course course;
    course.owner = static_cast<uint8_t>(owner);
    course.unit = static_cast<uint8_t>(unit);
    course.x = static_cast<uint16_t>(200 + owner * 140);
    course.y = static_cast<uint16_t>(300 + (time / 100) % 5000);
    course.destinationX = static_cast<uint16_t>(3000 - owner * 140);
    course.destinationY = static_cast<uint16_t>(5800 - (time / 100) % 5000);
    course.heading = static_cast<uint16_t>(time * 7);
    course.speedFactor = 2;
    return course;
}

// One second of the channel as the local client sees it.
void WriteSecond(replay::Writer& writer, uint32_t second) {
    const uint32_t base = second * 1000;
    for (int p = 0; p < kParticipants; ++p) {
        const uint32_t time = base + static_cast<uint32_t>(p) * 50;
        for (uint32_t k = 0; k < 2; ++k) {
            const protocol::Course course = CourseFor(p, (second + k) % kFleetsEach, time);
            if (p == kLocal) {
                Add(writer, time + k * 10, course, replay::Direction::kSent);
            }
            Add(writer, time + k * 10 + 1, course);
        }
        if ((second + static_cast<uint32_t>(p)) % 2 == 0) {
            const int target = (p + 10) % kParticipants;
            if (p == kLocal) {
                Add(writer, time + 22, protocol::Attack{0, 0, static_cast<uint8_t>(target), 0},
                    replay::Direction::kSent);
            }
            Add(writer, time + 23,
                protocol::Effect{0, static_cast<uint8_t>(p), 0, static_cast<uint8_t>(target), 0});
            Add(writer, time + 24,
                protocol::UnitCount{static_cast<uint8_t>(target), 0,
                                    static_cast<uint16_t>(15000 - second * 10)});
        }
        if ((second + static_cast<uint32_t>(p)) % 5 == 0) {
            Add(writer, time + 25, protocol::UnitCreated{static_cast<uint8_t>(p), 40, 1});
            Add(writer, time + 26, CourseFor(p, 40, time));
        }
    }
    if (second % 10 == 0) {
        Add(writer, base + 990, protocol::ChatLine{7, 4, "Player07", "push the left flank, cover me"});
    }
    Add(writer, base + 999, protocol::KeepAlive{});
    Add(writer, base + 999, protocol::KeepAlive{}, replay::Direction::kSent);
}

std::string WriteBattle(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    replay::Header header;
    header.clientVersion = protocol::kProgramVersion;
    header.channelName = "Bench";
    header.teamNames = {"Red", "Blue", "Green", "Pink"};
    header.localIndex = kLocal;
    header.maxEn = 500;
    replay::Writer writer;
    writer.Open(path.string(), header, 0);
    for (int p = 0; p < kParticipants; ++p) {
        Add(writer, 0,
            protocol::MemberInfo{static_cast<uint8_t>(p), "Player" + std::to_string(p), 40, 30, 30, 0, 2});
        Add(writer, 0, protocol::UnitCreated{static_cast<uint8_t>(p), 0, 15000});
        for (int fleet = 1; fleet < kFleetsEach; ++fleet) {
            Add(writer, 0, protocol::UnitCreated{static_cast<uint8_t>(p), static_cast<uint8_t>(fleet), 1000});
        }
    }
    for (uint32_t second = 0; second < kBattleMilliseconds / 1000; ++second) {
        WriteSecond(writer, second);
    }
    writer.Close();
    return path.string();
}

template <typename Work>
double Best(Work work) {
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        best = std::min(best, Milliseconds(Clock::now() - start));
    }
    return best;
}

}  // namespace

int main() {
    // Nothing connects; the receive thread is told to end before it starts.
    skarn::client::StopNetworkThread();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "skarn_replay_bench.skr";
    const std::string file = WriteBattle(path);
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    const double minutes = kBattleMilliseconds / 60000.0;

    const double readOnly = Best([&] {
        std::ifstream in(file, std::ios::binary);
        const replay::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            std::abort();
        }
    });
    replay::LoadedReplay loaded;
    const double load = Best([&] { loaded = replay::LoadReplay(file); });
    if (loaded.parsed.fault != replay::Fault::kNone) {
        std::fprintf(stderr, "the bench's replay did not read back: fault %d after %zu records\n",
                     static_cast<int>(loaded.parsed.fault), loaded.parsed.records.size());
        return 1;
    }

    skarn::client::sceneSwitchInProgress.store(1);
    auto* scene = new SceneBattle;
    skarn::client::currentScene.store(scene);
    replay::SceneBattleSink sink(*scene);
    Battle().Start(replay::StartOf(loaded.parsed.header, true));
    replay::Playback playback(loaded.parsed, sink, true);
    const uint32_t end = playback.Length();
    const double seek = Best([&] {
        playback.SeekTo(Battle(), 0);
        playback.SeekTo(Battle(), end);
    });
    // The same frames with every unit of the end state, no messages.
    const double frames = Best([&] {
        skarn::client::BattleLock guard(Battle().lock);
        for (uint32_t time = 0; time < end; time += replay::kStepMilliseconds) {
            Battle().BeginUpdate(end + time);
            Battle().UpdateUnits();
        }
    });

    std::printf("replay of %d participants, %.0f minutes, %zu records\n", kParticipants, minutes,
                loaded.parsed.records.size());
    std::printf("size per minute      %8.3f MiB\n", megabytes / minutes);
    std::printf("load                 %8.1f ms   (reading the bytes alone %.1f ms, x%.2f)\n", load, readOnly,
                load / readOnly);
    std::printf("seek to the end      %8.1f ms   (the model frames alone %.1f ms, x%.2f)\n", seek, frames,
                seek / frames);
    std::filesystem::remove(path);
    skarn::client::currentScene.store(nullptr);
    delete scene;
    return 0;
}
