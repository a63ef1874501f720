#pragma once

#include <cstdint>
#include <vector>

namespace skarn::server {

// Whether a connection from this address may open, when `open` connections from it already are:
// trusted addresses and a limit of 0 are not limited.
bool WithinAddressLimit(uint32_t address, int open, int maxPerAddress, const std::vector<uint32_t>& trusted);

}  // namespace skarn::server
