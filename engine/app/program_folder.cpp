/*
 * Locates the running executable through the /proc/self/exe link and cuts a path down to its
 * folder.
 */
#include "engine/app/program_folder.h"

#include <limits.h>
#include <unistd.h>

namespace skarn::engine {

std::string ProgramFolderOf(const std::string& programPath) {
    const size_t separator = programPath.rfind('/');
    if (separator == std::string::npos) {
        return programPath;
    }
    // For "/game" the cut below would leave an empty string.
    if (separator == 0) {
        return "/";
    }
    return programPath.substr(0, separator);
}

std::string ProgramPath() {
    char path[PATH_MAX] = {};
    // readlink writes no terminator, so the returned length bounds the string.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(path, static_cast<size_t>(length));
}

}  // namespace skarn::engine
