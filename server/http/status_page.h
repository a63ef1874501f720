#pragma once

#include <cstdint>
#include <string>

#include "server/http/server_snapshot.h"

namespace skarn::server {

struct ServerCounters;

// GET /status: the snapshot as JSON, names in UTF-8.
std::string StatusJson(const ServerSnapshot& snapshot, int64_t uptimeSeconds);
// GET /metrics: Prometheus text exposition format 0.0.4.
std::string MetricsText(const ServerSnapshot& snapshot, const ServerCounters& counters,
                        int64_t uptimeSeconds);

inline constexpr char kMetricsContentType[] = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace skarn::server
