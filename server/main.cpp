/*
 * Runs the server from command line to shutdown. It sets up the view and the log, builds the
 * tables with the HTTP endpoint on top, then stays in one of two console loops until that returns.
 * The declaration order matters: the log keeps a reference to the dialog, and the tables use both,
 * so each must outlive what is declared after it. Wrong arguments end with status 2, a help
 * request with 0.
 */
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "common/crash/crash_handler.h"
#include "common/math/cmath.h"
#include "common/protocol/opcodes.h"
#include "server/admin/reload.h"
#include "server/console/curses_console.h"
#include "server/console/headless_console.h"
#include "server/console/quit_signal.h"
#include "server/console/server_dialog.h"
#include "server/console/server_options.h"
#include "server/http/http_endpoint.h"
#include "server/log/server_log.h"
#include "server/net/server_tables.h"
#include "server/settings/server_settings.h"

int main(int argc, char** argv) {
    skarn::InstallCrashHandler("Skarn_Server", skarn::protocol::kProgramVersion);
    using namespace skarn::server;
    std::string error;
    const auto options = ParseServerOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", argv[0], error.c_str(), ServerUsage(argv[0]).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(ServerUsage(argv[0]).c_str(), stdout);
        return 0;
    }

    const auto started = std::chrono::steady_clock::now();
    InstallQuitSignalHandlers();
    skarn::CMath::Init();
    const ServerSettings settings = LoadServerSettings();
    ApplyLanguage(settings);
    // The curses screen needs a terminal at both ends, so a redirected input or output selects the
    // headless console even without the option.
    const bool headless = options->headless || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);

    CServerDialog dialog;
    // Done before the first line is logged, so the startup lines are shown too.
    if (headless) {
        ShowLogOnStandardOutput(dialog);
    }
    CServerLog log(dialog);
    if (!log.OpenFile(std::time(nullptr))) {
        dialog.AppendLog(
            FormatString("The log file \"%s\" cannot be created; the server goes on without it.\n",
                         log.FileName().c_str()));
    }
    log.Log("Startup Skarn Server v0.357c");
    log.Log("Logfile is \"%s\"", log.FileName().c_str());

    {
        // The inner block destroys the endpoint first and the tables next, both before the log
        // file is closed below.
        ServerTables tables(dialog, log, settings, options->port);
        LoadBanFile(tables);
        HttpEndpoint http(tables, started);
        if (options->http) {
            // Start returns the port, with 0 for a failure, which is only logged: the game server
            // runs on without HTTP.
            if (const uint16_t port = http.Start(options->http->host, options->http->port)) {
                log.Log("HTTP start  PORT:%d", port);
            } else {
                log.Log("HTTP bind error");
            }
        }
        if (options->openAtStart) {
            tables.Open();
        }
        if (headless) {
            RunHeadlessConsole(tables);
        } else {
            RunCursesConsole(tables, dialog);
        }
        // No HTTP call may reach the tables once they close.
        http.Stop();
        tables.Close();
    }
    log.CloseFile();
    return 0;
}
