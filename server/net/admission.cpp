/*
 * Decides whether an address may open one more connection: with a limit of 3, two open ones admit
 * a third, three refuse a fourth.
 */
#include "server/net/admission.h"

#include <algorithm>

namespace skarn::server {

bool WithinAddressLimit(uint32_t address, int open, int maxPerAddress, const std::vector<uint32_t>& trusted) {
    if (maxPerAddress <= 0 || std::ranges::find(trusted, address) != trusted.end()) {
        return true;
    }
    return open < maxPerAddress;
}

}  // namespace skarn::server
