#include "client/replay/replay_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "client/replay/replay_recorder.h"
#include "client/replay/replay_texts.h"
#include "engine/input/cp932_conversion.h"

namespace replay {

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr uint32_t kMillisecondsPerSecond = 1000;

// The format names the file's version, then this client's.
std::string FormatVersions(const char* format, int fileVersion) {
    char text[512] = {};
    std::snprintf(text, sizeof(text), format, fileVersion, static_cast<int>(kFormatVersion));
    return text;
}

std::string Format(const char* format, const std::string& value) {
    char text[512] = {};
    std::snprintf(text, sizeof(text), format, value.c_str());
    return text;
}

}  // namespace

std::string ClockText(uint32_t milliseconds) {
    const uint32_t seconds = milliseconds / kMillisecondsPerSecond;
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%u:%02u", seconds / kSecondsPerMinute, seconds % kSecondsPerMinute);
    return text;
}

std::string FaultText(const ParsedReplay& replay, bool english) {
    const std::string playsTo = ClockText(Length(replay));
    switch (replay.fault) {
        case Fault::kNone:
            return {};
        case Fault::kUnreadable:
            return english ? "The file cannot be read." : skarn::text::kReplayUnreadable.Cp932();
        case Fault::kNotReplay:
            return english ? "This is not a replay file." : skarn::text::kReplayNotReplay.Cp932();
        case Fault::kWrongVersion:
            return FormatVersions(english ? "This replay has format version %d; this client plays version %d."
                                  : skarn::text::kReplayWrongVersion.c_str(),
                          replay.version);
        case Fault::kTruncated:
            return Format(english ? "The file is cut short; it plays up to %s." : skarn::text::kReplayTruncated.c_str(),
                          playsTo);
        case Fault::kOutOfOrder:
            return Format(english ? "Its records are out of time order; it plays up to %s."
                                  : skarn::text::kReplayOutOfOrder.c_str(),
                          playsTo);
        case Fault::kBadRecord:
            return Format(english ? "A record is damaged; it plays up to %s." : skarn::text::kReplayBadRecord.c_str(),
                          playsTo);
    }
    return {};
}

LoadedReplay LoadReplay(const std::string& path) {
    LoadedReplay loaded;
    loaded.path = path;
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    if (!in || std::filesystem::is_directory(path, error)) {
        loaded.parsed.fault = Fault::kUnreadable;
        return loaded;
    }
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        loaded.parsed.fault = Fault::kUnreadable;
        return loaded;
    }
    loaded.parsed = Parse(bytes.data(), bytes.size());
    return loaded;
}

std::string FaultMessage(const LoadedReplay& replay, bool english) {
    // File names come from the system in UTF-8; the box shows Shift-JIS.
    return skarn::input::ConvertUtf8ToCp932(replay.path).cp932 + "\n" + FaultText(replay.parsed, english);
}

std::vector<Listing> ListReplays(const std::string& folder) {
    std::vector<Listing> listings;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() != kReplayExtension) {
            continue;
        }
        const LoadedReplay loaded = LoadReplay(entry.path().string());
        if (Refused(loaded.parsed.fault)) {
            continue;
        }
        listings.push_back({loaded.path, loaded.parsed.header.startTime, loaded.parsed.header.channelName,
                            Length(loaded.parsed)});
    }
    std::sort(listings.begin(), listings.end(), [](const Listing& a, const Listing& b) {
        return a.startTime != b.startTime ? a.startTime > b.startTime : a.path > b.path;
    });
    return listings;
}

}  // namespace replay
