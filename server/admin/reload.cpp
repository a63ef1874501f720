/*
 * Brings settings, language and bans from disk into the running server. Each loader replaces what
 * was held before, so a reload can be repeated at will.
 */
#include "server/admin/reload.h"

#include "common/text/text_table.h"
#include "server/admin/ban_list.h"
#include "server/log/server_log.h"
#include "server/net/server_tables.h"
#include "server/settings/server_settings.h"

namespace skarn::server {

void LoadBanFile(ServerTables& tables) {
    tables.Bans().Load(kBanFile,
                       [&](int line) { tables.Log().Log("ban.txt line %d is malformed; skipped", line); });
}

void ApplyLanguage(const ServerSettings& settings) {
    text::SetLanguage(settings.english ? text::Language::kEnglish : text::Language::kJapanese);
}

void ReloadConfiguration(ServerTables& tables) {
    ServerSettings settings = LoadServerSettings();
    // Has to come before the next call, which moves the settings away.
    ApplyLanguage(settings);
    tables.ReplaceSettings(std::move(settings));
    LoadBanFile(tables);
    tables.Log().Log("Settings reloaded");
}

}  // namespace skarn::server
