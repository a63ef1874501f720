#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/thread/critical_section.h"

namespace skarn::server {

// The operator window's contents: the log view, the user list and the open button's text. Any
// thread changes them under the control lock; the console that shows them redraws when Revision
// moves. Texts are Shift-JIS bytes, converted only where they are shown.
class CServerDialog {
public:
    static constexpr char kTitle[] = "VELDRANE III  Server   v0.357c";
    static constexpr int kUserListLines = 120;
    static constexpr size_t kLogViewLines = 2000;
    static constexpr char kOpenText[] = "Open";
    static constexpr char kCloseText[] = "Close";

    // Called under the control lock with every text added to the log view, in order.
    using LogObserver = std::function<void(std::string_view cp932)>;

    CServerDialog();

    // Set before other threads start.
    void SetLogObserver(LogObserver observer) { observer_ = std::move(observer); }

    // Adds a text to the log view; each line of it becomes one view line.
    void AppendLog(std::string_view cp932);
    void SetUserLine(int slot, std::string_view cp932);
    void SetOpenButtonText(std::string_view text);

    std::vector<std::string> LogLines();
    std::vector<std::string> UserLines();
    std::string OpenButtonText();
    uint64_t Revision() const { return revision_.load(std::memory_order_acquire); }

private:
    void Changed() { revision_.fetch_add(1, std::memory_order_acq_rel); }

    CCriticalSection controlLock_;
    LogObserver observer_;
    std::deque<std::string> logLines_;
    std::vector<std::string> userLines_;
    std::string openButtonText_ = kOpenText;
    std::atomic<uint64_t> revision_{0};
};

}  // namespace skarn::server
