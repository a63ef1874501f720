#pragma once

#include <filesystem>
#include <string>

namespace skarn {

// What the server reads from its settings file at start and again on SIGHUP.
struct ServerSettings {
    // At most this many bytes of the password are kept.
    static constexpr size_t kMaxPasswordBytes = 31;
    static constexpr char kDefaultBossCommand[] = "/tqii-";

    // The password of "/login"; empty makes "/login" impossible.
    std::string password;
    // The command word that turns an ordinary user into a boss-fleet administrator; empty disables it.
    std::string bossCommand = kDefaultBossCommand;
    // The bearer token of the HTTP administration calls; shorter than kMinAdminTokenBytes turns
    // them off.
    static constexpr size_t kMinAdminTokenBytes = 16;
    std::string adminToken;
    bool AdminCallsEnabled() const { return adminToken.size() >= kMinAdminTokenBytes; }
};

inline constexpr char kSettingsFile[] = "./setting.ini";

// A missing file or key gives the defaults.
ServerSettings LoadServerSettings(const std::filesystem::path& file = kSettingsFile);

}  // namespace skarn
