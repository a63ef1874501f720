/*
 * Turns IPv4 text into a masked network in host byte order and back, so that AddressRange can do
 * its mask arithmetic on plain integers.
 */
#include "server/admin/address_range.h"

#include <arpa/inet.h>

#include <charconv>

namespace skarn::server {

std::optional<AddressRange> AddressRange::Parse(std::string_view text) {
    const size_t slash = text.find('/');
    // inet_pton takes exactly four decimal parts, which is the only form we accept.
    const std::string address(text.substr(0, slash));
    in_addr parsed{};
    if (address.empty() || inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return std::nullopt;
    }
    AddressRange range;
    if (slash != std::string_view::npos) {
        const std::string_view bitsText = text.substr(slash + 1);
        // from_chars stops at the first character that is no digit, so end must reach the end of
        // the text: "24x" is refused. "33" reads well and fails the range check.
        const auto [end, error] =
            std::from_chars(bitsText.data(), bitsText.data() + bitsText.size(), range.bits);
        if (bitsText.empty() || error != std::errc() || end != bitsText.data() + bitsText.size() ||
            range.bits < 0 || range.bits > kHostBits) {
            return std::nullopt;
        }
    }
    range.network = ntohl(parsed.s_addr) & range.Mask();
    return range;
}

std::string AddressRange::Text() const {
    return AddressText(network) + "/" + std::to_string(bits);
}

uint32_t HostOrder(uint32_t networkOrder) {
    return ntohl(networkOrder);
}

std::string AddressText(uint32_t address) {
    in_addr raw{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &raw, text, sizeof(text));
    return text;
}

}  // namespace skarn::server
