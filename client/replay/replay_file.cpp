/*
 * Loads replay files from disk and words their faults for the player. LoadReplay reads the bytes
 * and hands them to Parse, while a path it cannot read gets its fault without parsing. ListReplays
 * runs LoadReplay over a folder and drops what Refused rejects. FaultMessage puts the path before
 * FaultText, which quotes the playable length for files damaged after the header.
 */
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

namespace skarn::client {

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

// Fractions of a second are dropped and minutes do not roll over into hours: 65999 gives 65
// seconds and so "1:05", and 3600000 gives "60:00".
std::string ClockText(uint32_t milliseconds) {
    const uint32_t seconds = milliseconds / kMillisecondsPerSecond;
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%u:%02u", seconds / kSecondsPerMinute, seconds % kSecondsPerMinute);
    return text;
}

std::string FaultText(const ParsedReplay& replay, text::Language language) {
    // Length counts the good records alone, so for the last three faults this is the point up to
    // which the battle still plays.
    const std::string playsTo = ClockText(Length(replay));
    switch (replay.fault) {
        case Fault::kNone:
            return {};
        case Fault::kUnreadable:
            return text::kReplayUnreadable.Cp932(language);
        case Fault::kNotReplay:
            return text::kReplayNotReplay.Cp932(language);
        case Fault::kWrongVersion:
            return FormatVersions(text::kReplayWrongVersion.Cp932(language).c_str(), replay.version);
        case Fault::kTruncated:
            return Format(text::kReplayTruncated.Cp932(language).c_str(), playsTo);
        case Fault::kOutOfOrder:
            return Format(text::kReplayOutOfOrder.Cp932(language).c_str(), playsTo);
        case Fault::kBadRecord:
            return Format(text::kReplayBadRecord.Cp932(language).c_str(), playsTo);
    }
    return {};
}

LoadedReplay LoadReplay(const std::string& path) {
    LoadedReplay loaded;
    loaded.path = path;
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    // Opening a directory as a stream can succeed on some systems, so the stream's state alone
    // does not tell that the path is no file.
    if (!in || std::filesystem::is_directory(path, error)) {
        loaded.parsed.fault = Fault::kUnreadable;
        return loaded;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        loaded.parsed.fault = Fault::kUnreadable;
        return loaded;
    }
    loaded.parsed = Parse(bytes.data(), bytes.size());
    return loaded;
}

std::string FaultMessage(const LoadedReplay& replay, text::Language language) {
    // File names come from the system in UTF-8; the box shows Shift-JIS.
    return engine::input::ConvertUtf8ToCp932(replay.path).cp932 + "\n" + FaultText(replay.parsed, language);
}

std::vector<Listing> ListReplays(const std::string& folder) {
    std::vector<Listing> listings;
    std::error_code error;
    // With the error argument a folder that is missing or cannot be opened yields no entries
    // rather than an exception, so the list comes out empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() != kReplayExtension) {
            continue;
        }
        const LoadedReplay loaded = LoadReplay(entry.path().string());
        // Truncated, out-of-order and bad-record files pass this test and are listed with the
        // length of their good part, which is 0 when no record survived.
        if (Refused(loaded.parsed.fault)) {
            continue;
        }
        const Header& header = loaded.parsed.header;
        listings.push_back(
            {loaded.path, header.startTime, header.channel, header.channelName, Length(loaded.parsed)});
    }
    // Equal start times fall back to the path, descending. Since '_' sorts after '.', a second
    // battle's "_CH1_2.skr" comes before the first one's "_CH1.skr", which keeps the newer on top.
    std::sort(listings.begin(), listings.end(), [](const Listing& a, const Listing& b) {
        return a.startTime != b.startTime ? a.startTime > b.startTime : a.path > b.path;
    });
    return listings;
}

}  // namespace replay

}  // namespace skarn::client
