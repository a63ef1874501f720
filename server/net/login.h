#pragma once

#include <cstdint>

#include "common/protocol/messages.h"

namespace skarn::server {

// The answer to a login record received in a slot: full above the login slots, else the version.
uint8_t LoginResultFor(int slot, const protocol::Login& login);

}  // namespace skarn::server
