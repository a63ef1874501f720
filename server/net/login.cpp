/*
 * Picks the answer to a login, testing the slot before the version: slot 121 answers "full" even
 * to a client with another version.
 */
#include "server/net/login.h"

#include "server/net/client_comm.h"

namespace skarn::server {

uint8_t LoginResultFor(int slot, const protocol::Login& login) {
    if (slot >= CClientComm::kLoginSlots) {
        return protocol::login_result::kServerFull;
    }
    if (login.version != protocol::kProgramVersion) {
        return protocol::login_result::kVersionDiffers;
    }
    return protocol::login_result::kAccepted;
}

}  // namespace skarn::server
