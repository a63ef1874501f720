#pragma once

#include <string>

namespace skarn {

// Installs a handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that writes a crash report
// (program, version, time, signal, backtrace of the crashing thread) to crash/%y%m%d_%H%M%S.txt in
// `folder` (empty: beside the running program), says where on standard error, and then ends the
// program as the signal would have. Call once, early in main.
void InstallCrashHandler(const char* program, const char* version, const std::string& folder = {});

}  // namespace skarn
