#include "server/net/client_comm.h"

namespace skarn::server {

CClientComm::CClientComm(int slot) : slot_(slot) {}

CClientComm::~CClientComm() {
    SetActive(false);
    JoinThread();
}

void CClientComm::Reset() {
    level = kLevelUser;
    channel = kNotLoggedIn;
    position = -1;
    team = 0;
    SetName("");
}

void CClientComm::JoinThread() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string CClientComm::Name() const {
    std::lock_guard lock(nameLock_);
    return name_;
}

void CClientComm::SetName(std::string_view name) {
    std::lock_guard lock(nameLock_);
    name_ = name;
}

}  // namespace skarn::server
