/*
 * Converts text between UTF-8 and CP932, and single CP932 characters to code points, through
 * iconv. Each thread keeps its own descriptor per conversion, because a descriptor carries state
 * between calls. Convert is all or nothing; only the display function falls back to converting
 * character by character, so that bad bytes do not cost the whole text.
 */
#include "common/text/encoding.h"

#include <iconv.h>

#include <cerrno>

#include "common/text/text.h"

namespace skarn::text {

namespace {

constexpr char kCp932[] = "CP932";
constexpr char kUtf8[] = "UTF-8";
constexpr char kUtf32[] = "UTF-32LE";
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

// One conversion descriptor per thread and direction, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Empty when any byte of input cannot be converted.
    std::optional<std::string> Convert(std::string_view input) {
        if (!Valid()) {
            return std::nullopt;
        }
        // Returns the descriptor to its initial state, which an earlier conversion that failed
        // midway may have left.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string output(input.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = output.data();
        size_t outLeft = output.size();
        while (inLeft > 0) {
            if (iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
                // Only a full output buffer is recoverable; an invalid sequence or a character cut
                // off at the end of input fails the conversion.
                if (errno != E2BIG) {
                    return std::nullopt;
                }
                // Taken before the resize, which may move the buffer and leave out dangling; in
                // and inLeft already stand at the first unconverted byte.
                const size_t used = output.size() - outLeft;
                output.resize(output.size() * 2);
                out = output.data() + used;
                outLeft = output.size() - used;
            }
        }
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle_;
};

Converter& ToCp932() {
    thread_local Converter converter(kCp932, kUtf8);
    return converter;
}

Converter& FromCp932() {
    thread_local Converter converter(kUtf8, kCp932);
    return converter;
}

Converter& FromCp932ToUtf32() {
    thread_local Converter converter(kUtf32, kCp932);
    return converter;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    return ToCp932().Convert(utf8);
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    return FromCp932().Convert(cp932);
}

std::string Cp932ToUtf8ForDisplay(std::string_view cp932) {
    if (std::optional<std::string> whole = Cp932ToUtf8(cp932)) {
        return *std::move(whole);
    }
    std::string result;
    size_t position = 0;
    while (position < cp932.size()) {
        const size_t length = CText::CharLength(cp932, position);
        const std::optional<std::string> one = Cp932ToUtf8(cp932.substr(position, length));
        result += one ? *one : kReplacementUtf8;
        // The loop ends only if CharLength returns at least 1 here.
        position += length;
    }
    return result;
}

// A code above 0xFF is split into lead and trail byte: 0x82A0 becomes 82 A0 and yields U+3042.
std::optional<char32_t> Cp932CharToCodePoint(unsigned code) {
    std::string bytes;
    if (code > 0xFF) {
        bytes += static_cast<char>(code >> 8);
    }
    bytes += static_cast<char>(code & 0xFF);
    const std::optional<std::string> utf32 = FromCp932ToUtf32().Convert(bytes);
    // Four bytes are exactly one UTF-32 code point; the LE form brings no byte order mark.
    if (!utf32 || utf32->size() != 4) {
        return std::nullopt;
    }
    char32_t point = 0;
    for (int i = 3; i >= 0; --i) {
        point = (point << 8) | static_cast<uint8_t>((*utf32)[i]);
    }
    return point;
}

}  // namespace skarn::text
