/*
 * Turns entries of the configuration file into values the client can use directly. Each reader
 * loads a profile, asks for a key with a fallback and, where the range matters, corrects the
 * result. The window and server list readers load once and take all their keys from that one copy.
 */
#include "client/shell/client_config.h"

#include <algorithm>
#include <cstring>

#include "client/shell/profile.h"

namespace skarn::client {

int ReadLanguageSetting(const std::string& file) {
    return CProfile::Load(file).GetInt("Config", "Language", 0);
}

namespace {

int ReadPositive(const std::string& file, const char* key, int fallback) {
    const int value = CProfile::Load(file).GetInt("Config", key, fallback);
    // Zero and negative numbers count as missing: ConnectTimeout=0 gives 8000.
    return value > 0 ? value : fallback;
}

}  // namespace

int ReadConnectTimeout(const std::string& file) {
    return ReadPositive(file, "ConnectTimeout", kDefaultConnectTimeoutMilliseconds);
}

int ReadLinkTimeout(const std::string& file) {
    return ReadPositive(file, "LinkTimeout", kDefaultLinkTimeoutSeconds);
}

int ReadSoundSetting(const std::string& file) {
    return CProfile::Load(file).GetInt("Config", "Sound", 0);
}

int ReadRecordSetting(const std::string& file) {
    return CProfile::Load(file).GetInt("Config", "Record", 1);
}

WindowSettings ReadWindowSettings(const std::string& file) {
    const CProfile profile = CProfile::Load(file);
    WindowSettings settings;
    settings.scale = std::max(profile.GetInt("Config", "WindowScale", 1), 1);
    settings.fullscreen = profile.GetInt("Config", "Fullscreen", 0) != 0;
    const int smooth = profile.GetInt("Config", "Smooth", -1);
    // Any negative value means the same as a missing key, and anything above 1 becomes 1.
    settings.smooth = smooth < 0 ? -1 : std::min(smooth, 1);
    return settings;
}

std::string ReadMusicPath(const char* key, const std::string& file) {
    const size_t folderBytes = std::strlen(kMusicFolder);
    // The folder takes 4 of the 1024 bytes, which leaves a buffer of 1020 for the value.
    return kMusicFolder + CProfile::Load(file).GetString("Music", key, "", kMusicPathBuffer - folderBytes);
}

std::vector<std::string> ReadServerList(const std::string& file) {
    const CProfile profile = CProfile::Load(file);
    std::vector<std::string> servers;
    for (int n = 0; n < kServerListEntries; ++n) {
        std::string server =
            profile.GetString("ServerList", "Server" + std::to_string(n), "", kServerEntryBuffer);
        // Gaps close up: with only Server0 and Server2 filled, Server2 lands at index 1, so a
        // position is not a key number.
        if (!server.empty()) {
            servers.push_back(std::move(server));
        }
    }
    return servers;
}

}  // namespace skarn::client
