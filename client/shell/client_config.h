#pragma once

// The keys the client reads from its configuration file, with their defaults and limits. Each read
// opens the file again, as the profile calls do, so a value is taken when the caller needs it.

#include <string>
#include <vector>

namespace skarn::client {

inline constexpr char kClientConfigFile[] = "./config.ini";
inline constexpr int kServerListEntries = 20;
// A server entry arrives in a 256-byte buffer.
inline constexpr size_t kServerEntryBuffer = 256;
// The music path is built in a 1024-byte buffer: "bgm/" and at most 1019 bytes of the value.
inline constexpr size_t kMusicPathBuffer = 1024;
inline constexpr char kMusicFolder[] = "bgm/";

inline constexpr char kTitleMusicKey[] = "TitleMusic";
inline constexpr char kLobbyMusicKey[] = "LobbyMusic";
inline constexpr char kBattleMusicKey[] = "BattleMusic";

// [Config] Language: 0 Japanese, anything else English.
int ReadLanguageSetting(const std::string& file = kClientConfigFile);
// [Config] ConnectTimeout: how long a login attempt waits for its result, in milliseconds; a value
// below 1 takes the default.
inline constexpr int kDefaultConnectTimeoutMilliseconds = 8000;
int ReadConnectTimeout(const std::string& file = kClientConfigFile);
// [Config] LinkTimeout: how long, in seconds, the server may send nothing at all (or take nothing of
// what the client sends) before the client counts it as lost; a value below 1 takes the default.
inline constexpr int kDefaultLinkTimeoutSeconds = 5;
int ReadLinkTimeout(const std::string& file = kClientConfigFile);
// [Config] Sound: non-zero plays the battle's effect sounds.
int ReadSoundSetting(const std::string& file = kClientConfigFile);
// [Config] Record: non-zero (the default) records every battle into a replay file.
int ReadRecordSetting(const std::string& file = kClientConfigFile);
// [Config] WindowScale (the window opens at that many times the screen size, as far as the display
// allows; 1 when missing or below 1), Fullscreen (non-zero: desktop full screen) and Smooth (0
// nearest, 1 linear; missing: nearest at whole scales, linear otherwise).
struct WindowSettings {
    int scale = 1;
    bool fullscreen = false;
    int smooth = -1;
};
WindowSettings ReadWindowSettings(const std::string& file = kClientConfigFile);
// "bgm/" followed by [Music] key; "bgm/" alone when the key is empty or missing.
std::string ReadMusicPath(const char* key, const std::string& file = kClientConfigFile);
// The non-empty [ServerList] Server0 .. Server19 entries in key order.
std::vector<std::string> ReadServerList(const std::string& file = kClientConfigFile);

}  // namespace skarn::client
