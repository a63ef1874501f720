#include "common/text/text_table.h"

#include <cstdlib>

#include "common/text/encoding.h"

namespace skarn::text {

const std::string& TextLiteral::Cp932() const {
    std::call_once(converted_, [this] {
        std::optional<std::string> bytes = Utf8ToCp932(utf8_);
        // Every entry is a fixed text that the tests convert; failing here means the table is broken.
        if (!bytes) {
            std::abort();
        }
        cp932_ = *std::move(bytes);
    });
    return cp932_;
}

#define SKARN_DEFINE_TEXT(name, utf8) const TextLiteral name{utf8};
SKARN_TEXT_TABLE(SKARN_DEFINE_TEXT)
#undef SKARN_DEFINE_TEXT

std::span<const TextLiteral* const> AllTextLiterals() {
#define SKARN_TEXT_ADDRESS(name, utf8) &name,
    static const TextLiteral* const kAll[] = {SKARN_TEXT_TABLE(SKARN_TEXT_ADDRESS)};
#undef SKARN_TEXT_ADDRESS
    return kAll;
}

}  // namespace skarn::text
