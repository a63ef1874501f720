/*
 * Runs the console over plain standard input and output. Input is buffered until a newline
 * completes a line, which is converted from UTF-8 to Shift-JIS and passed to the shared command
 * entry. Log text takes the opposite path through an observer on the dialog.
 */
#include "server/console/headless_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/text/encoding.h"
#include "server/admin/reload.h"
#include "server/console/operator_actions.h"
#include "server/console/quit_signal.h"
#include "server/console/server_dialog.h"

namespace skarn::server {
namespace {

constexpr int kPollMilliseconds = 100;

void SubmitUtf8Line(ServerTables& tables, std::string line) {
    // Input with CR LF line ends leaves a CR, since the loop splits at LF.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    const auto cp932 = text::Utf8ToCp932(line);
    if (!cp932) {
        std::fputs("The command line holds a character that Shift-JIS cannot hold; it was not used.\n",
                   stdout);
        std::fflush(stdout);
        return;
    }
    SubmitCommandLine(tables, *cp932);
}

}  // namespace

void ShowLogOnStandardOutput(CServerDialog& dialog) {
    dialog.SetLogObserver([](std::string_view cp932) {
        std::string line = text::Cp932ToUtf8ForDisplay(cp932);
        if (line.empty() || line.back() != '\n') {
            line += '\n';
        }
        std::fputs(line.c_str(), stdout);
        // Standard output to a pipe or file would otherwise hold entries back in its buffer.
        std::fflush(stdout);
    });
}

void RunHeadlessConsole(ServerTables& tables) {
    bool inputOpen = true;
    std::string pending;
    while (!QuitSignalled()) {
        if (TakeReloadRequest()) {
            ReloadConfiguration(tables);
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // Once input is closed, poll watches nothing and serves as a 100 ms sleep. A timeout or an
        // interrupting signal leads back to the quit test.
        if (poll(&input, inputOpen ? 1 : 0, kPollMilliseconds) <= 0) {
            continue;
        }
        char buffer[1024];
        const ssize_t received = read(STDIN_FILENO, buffer, sizeof(buffer));
        if (received < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (received <= 0) {
            // At end of input the descriptor stays readable, so polling it further would spin
            // without pause.
            inputOpen = false;
            continue;
        }
        // A read may end mid-line: "/ki" stays pending until "ck 3" and its newline arrive.
        pending.append(buffer, static_cast<size_t>(received));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            SubmitUtf8Line(tables, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

}  // namespace skarn::server
