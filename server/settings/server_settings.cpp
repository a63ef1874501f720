/*
 * Starts from the defaults and overrides each setting whose key gives a usable value. Numbers go
 * through ReadNumber, which replaces a bad value by the default instead of clamping it.
 */
#include "server/settings/server_settings.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdlib>
#include <limits>

#include "common/text/text.h"
#include "server/settings/profile_file.h"

namespace skarn::server {
namespace {

constexpr char kSection[] = "Setting";

// A whole number within [low, high], or the fallback.
long ReadNumber(const std::filesystem::path& file, const char* key, long fallback, long low, long high) {
    const auto text = ReadProfileString(file, kSection, key);
    if (!text) {
        return fallback;
    }
    long value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // The whole text must be the number: "10s" stops before the end and gives the fallback, as
    // does a value too large for long.
    if (error != std::errc{} || stop != end || value < low || value > high) {
        return fallback;
    }
    return value;
}

}  // namespace

std::vector<uint32_t> ParseAddressList(std::string_view text) {
    std::vector<uint32_t> addresses;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        std::string item(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // An item of blanks alone is emptied here, since npos erases to the end. The next line
        // then computes npos + 1, which wraps to 0 and is harmless on an empty string; inet_pton
        // rejects the result.
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        in_addr address{};
        if (inet_pton(AF_INET, item.c_str(), &address) == 1) {
            addresses.push_back(address.s_addr);
        }
    }
    return addresses;
}

ServerSettings LoadServerSettings(const std::filesystem::path& file) {
    constexpr long kMaxSeconds = 24 * 60 * 60;
    // Keeps the casts to int below lossless.
    constexpr long kMaxBytes = std::numeric_limits<int32_t>::max();
    ServerSettings settings;
    if (const auto password = ReadProfileString(file, kSection, "Password")) {
        settings.password = std::string(CText::Cut(*password, ServerSettings::kMaxPasswordBytes));
    }
    if (const auto bossCommand = ReadProfileString(file, kSection, "BossCommand")) {
        settings.bossCommand = *bossCommand;
    }
    // The minimum is 1 for the queue and the stall time; the login timeout and the connection
    // limit accept 0, which turns them off.
    settings.sendLimits.queueBytes = static_cast<size_t>(
        ReadNumber(file, "SendQueueLimit", static_cast<long>(SendLimits::kDefaultQueueBytes), 1, kMaxBytes));
    settings.sendLimits.stall = std::chrono::seconds(
        ReadNumber(file, "SendTimeout", SendLimits::kDefaultStallSeconds, 1, kMaxSeconds));
    settings.loginTimeoutSeconds = static_cast<int>(
        ReadNumber(file, "LoginTimeout", ServerSettings::kDefaultLoginTimeoutSeconds, 0, kMaxSeconds));
    settings.maxConnectionsPerAddress = static_cast<int>(ReadNumber(
        file, "MaxConnectionsPerAddress", ServerSettings::kDefaultMaxConnectionsPerAddress, 0, kMaxBytes));
    // The default applies only when the key is missing. An empty "TrustedAddresses=" trusts no
    // address, not even 127.0.0.1.
    settings.trustedAddresses = ParseAddressList(ReadProfileString(file, kSection, "TrustedAddresses")
                                                     .value_or(ServerSettings::kDefaultTrustedAddresses));
    if (const auto language = ReadProfileString(file, kSection, "Language")) {
        // Text that is no number counts as 0 in atoi, so "Language=abc" selects Japanese.
        settings.english = std::atoi(language->c_str()) != 0;
    }
    if (const auto adminToken = ReadProfileString(file, kSection, "AdminToken")) {
        settings.adminToken = *adminToken;
    }
    return settings;
}

}  // namespace skarn::server
