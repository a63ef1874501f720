/*
 * Passes plain text between callers, who use Shift-JIS, and SDL's clipboard, which holds UTF-8. A
 * read empties the caller's buffer before it looks for text, so finding none leaves an empty
 * string.
 */
#include "engine/input/clipboard.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "common/text/encoding.h"
#include "common/text/text.h"
#include "engine/input/cp932_conversion.h"

namespace skarn::engine {

bool CClipboard::SetText(const char* text) {
    const std::string utf8 = skarn::text::Cp932ToUtf8ForDisplay(text != nullptr ? text : "");
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool CClipboard::GetText(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return false;
    }
    buffer[0] = '\0';
    if (!SDL_HasClipboardText()) {
        return false;
    }
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr) {
        return false;
    }
    const std::string cp932 = input::ConvertUtf8ToCp932(utf8).cp932;
    SDL_free(utf8);
    // One byte is held back for the terminator: size 5 takes at most 4 bytes of text.
    const std::string_view cut = CText::Cut(cp932, static_cast<size_t>(size - 1));
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return true;
}

}  // namespace skarn::engine
