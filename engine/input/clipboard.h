#pragma once

namespace skarn::engine {

// The system clipboard as Shift-JIS plain text; converted to and from UTF-8 at this edge.

class CClipboard {
public:
    // False when the clipboard cannot take the text.
    static bool SetText(const char* text);
    // Copies at most size - 1 bytes (cut on a character boundary) and terminates them; false when the
    // clipboard holds no text. Characters that Shift-JIS cannot hold are left out.
    static bool GetText(char* buffer, int size);
};

}  // namespace skarn::engine
