#include "server/settings/server_settings.h"

#include "common/text/text.h"
#include "server/settings/profile_file.h"

namespace skarn {
namespace {
constexpr char kSection[] = "Setting";
}

ServerSettings LoadServerSettings(const std::filesystem::path& file) {
    ServerSettings settings;
    if (const auto password = ReadProfileString(file, kSection, "Password")) {
        settings.password = std::string(CText::Cut(*password, ServerSettings::kMaxPasswordBytes));
    }
    if (const auto bossCommand = ReadProfileString(file, kSection, "BossCommand")) {
        settings.bossCommand = *bossCommand;
    }
    if (const auto adminToken = ReadProfileString(file, kSection, "AdminToken")) {
        settings.adminToken = *adminToken;
    }
    return settings;
}

}  // namespace skarn
