#pragma once

#include <filesystem>

namespace skarn::assets {

// The music file names the default client configuration points at, under "bgm/".
constexpr const char* kTitleMusic = "title.wav";
constexpr const char* kLobbyMusic = "lobby.wav";
constexpr const char* kBattleMusic = "battle.wav";

// The client's config.ini and the server's setting.ini, commented key by key.
bool WriteClientConfig(const std::filesystem::path& path);
bool WriteServerSettings(const std::filesystem::path& path);

}  // namespace skarn::assets
