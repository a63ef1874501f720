/*
 * Turns banned addresses away by asking the shared ban list with the current wall-clock time; only
 * a refusal is counted and logged, an admitted address leaves no trace here.
 */
#include "server/admin/admission.h"

#include <ctime>

#include "server/admin/address_range.h"
#include "server/log/server_log.h"
#include "server/net/server_tables.h"

namespace skarn::server {

bool RefuseBanned(ServerTables& tables, uint32_t networkOrder) {
    const uint32_t address = HostOrder(networkOrder);
    if (!tables.Bans().IsBanned(address, static_cast<int64_t>(std::time(nullptr)))) {
        return false;
    }
    ServerCounters::Add(tables.Counters().refusedBanned);
    tables.Log().Log("Refused %s: banned", AddressText(address).c_str());
    return true;
}

}  // namespace skarn::server
