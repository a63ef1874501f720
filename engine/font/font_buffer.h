#pragma once

// The character set a font sprite is made from: a growable Shift-JIS byte string.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/graphics/list_base.h"

namespace skarn::engine {

class CFontBuffer : public CListBase {
public:
    // A buffer holding the text's bytes (empty for null), in the font-sprite list.
    static CFontBuffer* Create(const char* text);

    size_t GetLength() const { return bytes_.size(); }
    std::string_view GetText() const { return bytes_; }
    void Append(std::string_view bytes);

private:
    CFontBuffer() = default;
    ~CFontBuffer() override = default;

    std::string bytes_;
};

}  // namespace skarn::engine
