/*
 * Each handler does nothing but set a flag, and the main program polls for it. The quit flag stays
 * set once raised, while reading the reload flag clears it.
 */
#include "server/console/quit_signal.h"

#include <atomic>
#include <csignal>

namespace skarn::server {
namespace {

volatile std::sig_atomic_t quitSignalled = 0;

std::atomic<bool> reloadRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnQuitSignal(int) {
    quitSignalled = 1;
}

void OnHangupSignal(int) {
    reloadRequested.store(true);
}

}  // namespace

void InstallQuitSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = OnHangupSignal;
    sigaction(SIGHUP, &action, nullptr);
    // Otherwise a write to a socket whose peer has gone would end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

bool QuitSignalled() {
    return quitSignalled != 0;
}

bool TakeReloadRequest() {
    // Reading and clearing are one atomic step, so a SIGHUP that arrives between them is not lost.
    return reloadRequested.exchange(false);
}

}  // namespace skarn::server
