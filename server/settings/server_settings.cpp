#include "server/settings/server_settings.h"

#include "common/text/text.h"
#include "server/settings/profile_file.h"

namespace skarn::server {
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
    return settings;
}

}  // namespace skarn::server
