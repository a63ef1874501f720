/*
 * Writers change the texts under the control lock and then raise the revision; readers take the
 * same lock and get copies, which they can draw without holding it.
 */
#include "server/console/server_dialog.h"

#include <mutex>

namespace skarn::server {

CServerDialog::CServerDialog() : userLines_(kUserListLines) {}

void CServerDialog::AppendLog(std::string_view cp932) {
    std::lock_guard lock(controlLock_);
    if (observer_) {
        // The observer gets the whole text, before it is split and before old lines are dropped.
        observer_(cp932);
    }
    while (!cp932.empty()) {
        const size_t end = cp932.find('\n');
        // Without a newline end is npos and substr takes the rest: "a\nb" gives "a" and "b", and
        // "a\n" gives only "a".
        logLines_.emplace_back(cp932.substr(0, end));
        cp932.remove_prefix(end == std::string_view::npos ? cp932.size() : end + 1);
    }
    while (logLines_.size() > kLogViewLines) {
        logLines_.pop_front();
    }
    Changed();
}

void CServerDialog::SetUserLine(int slot, std::string_view cp932) {
    if (slot < 0 || slot >= kUserListLines) {
        return;
    }
    std::lock_guard lock(controlLock_);
    userLines_[slot] = cp932;
    Changed();
}

void CServerDialog::SetOpenButtonText(std::string_view text) {
    std::lock_guard lock(controlLock_);
    openButtonText_ = text;
    Changed();
}

std::vector<std::string> CServerDialog::LogLines() {
    std::lock_guard lock(controlLock_);
    return {logLines_.begin(), logLines_.end()};
}

std::vector<std::string> CServerDialog::UserLines() {
    std::lock_guard lock(controlLock_);
    return userLines_;
}

std::string CServerDialog::OpenButtonText() {
    std::lock_guard lock(controlLock_);
    return openButtonText_;
}

}  // namespace skarn::server
