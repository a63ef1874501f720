#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "server/net/outbound_queue.h"

namespace skarn::server {

// What the server reads from its settings file at start and again on SIGHUP.
struct ServerSettings {
    // At most this many bytes of the password are kept.
    static constexpr size_t kMaxPasswordBytes = 31;
    static constexpr int kDefaultLoginTimeoutSeconds = 10;
    static constexpr int kDefaultMaxConnectionsPerAddress = 8;
    static constexpr char kDefaultTrustedAddresses[] = "127.0.0.1";

    // The password of "/login"; empty makes "/login" impossible.
    std::string password;
    // The command word that turns an ordinary user into a boss-fleet administrator. Off (empty) unless
    // the operator names one: a word every user could type must not make administrators by default.
    std::string bossCommand;
    // SendQueueLimit (bytes) and SendTimeout (seconds).
    SendLimits sendLimits;
    // A connection that has not logged in by then is closed; 0: no deadline.
    int loginTimeoutSeconds = kDefaultLoginTimeoutSeconds;
    // Open connections from one address, logged in or not; 0: no limit.
    int maxConnectionsPerAddress = kDefaultMaxConnectionsPerAddress;
    // IPv4 addresses in network byte order that the per-address limit leaves alone.
    std::vector<uint32_t> trustedAddresses;
    // [Setting] Language: 0 Japanese notices and replies, any other number English.
    bool english = false;
    // The bearer token of the HTTP administration calls; shorter than kMinAdminTokenBytes turns
    // them off.
    static constexpr size_t kMinAdminTokenBytes = 16;
    std::string adminToken;
    bool AdminCallsEnabled() const { return adminToken.size() >= kMinAdminTokenBytes; }
};

inline constexpr char kSettingsFile[] = "./setting.ini";

// A missing file or key, or a value that is not a whole number in range, gives the defaults.
ServerSettings LoadServerSettings(const std::filesystem::path& file = kSettingsFile);

// The dotted IPv4 addresses of a comma-separated list, in network byte order; what is not one is
// left out.
std::vector<uint32_t> ParseAddressList(std::string_view text);

}  // namespace skarn::server
