/*
 * Fills a format with the optional subject and SDL's current error text as UTF-8, then hands it
 * back as CP932 or prints it to standard error.
 */
#include "engine/app/failure_report.h"

#include <SDL.h>

#include <cstdio>

#include "common/text/transliteration.h"

namespace skarn::engine {
namespace {

constexpr size_t kFailureTextBytes = 1024;

std::string FormattedUtf8(const text::TextLiteral& format, const char* subject) {
    // snprintf cuts a longer message to 1023 bytes and still terminates it.
    char buffer[kFailureTextBytes];
    const char* error = SDL_GetError();
    if (subject != nullptr) {
        std::snprintf(buffer, sizeof buffer, format.Utf8().data(), subject, error);
    } else {
        std::snprintf(buffer, sizeof buffer, format.Utf8().data(), error);
    }
    return buffer;
}

}  // namespace

std::string FailureText(const text::TextLiteral& format, const char* subject) {
    return text::Utf8ToCp932Transliterated(FormattedUtf8(format, subject));
}

void WarnFailure(const text::TextLiteral& format, const char* subject) {
    std::fprintf(stderr, "%s\n", FormattedUtf8(format, subject).c_str());
}

}  // namespace skarn::engine
