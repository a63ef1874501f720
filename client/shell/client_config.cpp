#include "client/shell/client_config.h"

#include <cstring>

#include "client/shell/profile.h"

namespace skarn::client {

int ReadLanguageSetting(const std::string& file) {
    return CProfile::Load(file).GetInt("Config", "Language", 0);
}

namespace {

int ReadPositive(const std::string& file, const char* key, int fallback) {
    const int value = CProfile::Load(file).GetInt("Config", key, fallback);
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

std::string ReadMusicPath(const char* key, const std::string& file) {
    const size_t folderBytes = std::strlen(kMusicFolder);
    return kMusicFolder + CProfile::Load(file).GetString("Music", key, "", kMusicPathBuffer - folderBytes);
}

std::vector<std::string> ReadServerList(const std::string& file) {
    const CProfile profile = CProfile::Load(file);
    std::vector<std::string> servers;
    for (int n = 0; n < kServerListEntries; ++n) {
        std::string server =
            profile.GetString("ServerList", "Server" + std::to_string(n), "", kServerEntryBuffer);
        if (!server.empty()) {
            servers.push_back(std::move(server));
        }
    }
    return servers;
}

}  // namespace skarn::client
