#pragma once

#include <string>

namespace skarn::engine {

// The folder part of a program path, without the last separator; a path without one is kept whole.
std::string ProgramFolderOf(const std::string& programPath);

// The path of the running program file; empty when it cannot be found.
std::string ProgramPath();

}  // namespace skarn::engine
