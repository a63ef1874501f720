#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skarn::server {

// An IPv4 network: the address with its host bits cleared and the prefix length (32: one address).
// Addresses are host byte order.
struct AddressRange {
    static constexpr int kHostBits = 32;

    uint32_t network = 0;
    int bits = kHostBits;

    // "A.B.C.D" or "A.B.C.D/BITS" (0..32); empty for anything else.
    static std::optional<AddressRange> Parse(std::string_view text);
    static AddressRange Single(uint32_t address) { return {address, kHostBits}; }

    bool Contains(uint32_t address) const { return (address & Mask()) == network; }
    uint32_t Mask() const { return bits == 0 ? 0 : ~uint32_t{0} << (kHostBits - bits); }
    // "A.B.C.D/BITS".
    std::string Text() const;

    bool operator==(const AddressRange&) const = default;
};

// Sockets keep addresses in network byte order.
uint32_t HostOrder(uint32_t networkOrder);

// "A.B.C.D" of a host-order address.
std::string AddressText(uint32_t address);

}  // namespace skarn::server
