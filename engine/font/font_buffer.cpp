/*
 * Builds up a character set as raw bytes: Create seeds and lists the buffer, and Append joins more
 * without checking character boundaries.
 */
#include "engine/font/font_buffer.h"

#include "engine/graphics/graphics.h"

namespace skarn::engine {

CFontBuffer* CFontBuffer::Create(const char* text) {
    auto* buffer = new CFontBuffer();
    if (text != nullptr) {
        buffer->Append(text);
    }
    CGraphics::FontSprites().InsertTail(buffer);
    return buffer;
}

void CFontBuffer::Append(std::string_view bytes) {
    bytes_.append(bytes);
}

}  // namespace skarn::engine
