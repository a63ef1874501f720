/*
 * Holds the process-wide language and the one definition of each table entry, and turns an entry's
 * texts into CP932 the first time its bytes are asked for.
 */
#include "common/text/text_table.h"

#include "common/debug/assert.h"
#include "common/text/encoding.h"

namespace skarn::text {
namespace {

std::atomic<Language> language{Language::kJapanese};

std::string Converted(const char* utf8) {
    std::optional<std::string> bytes = Utf8ToCp932(utf8);
    // Every entry is a fixed text that the tests convert; failing here means the table is broken.
    SKARN_ASSERT(bytes.has_value(), "a text table entry converts to CP932");
    return std::move(bytes).value_or(std::string());
}

}  // namespace

void SetLanguage(Language chosen) {
    // Relaxed order is enough: the language is a single value, and no other data is published
    // through it.
    language.store(chosen, std::memory_order_relaxed);
}

Language CurrentLanguage() {
    return language.load(std::memory_order_relaxed);
}

const std::string& TextLiteral::Cp932(Language chosen) const {
    // Both languages are converted under one flag, so a later language switch only picks the other
    // string. Threads that arrive during the first conversion wait for it, and afterwards they
    // read the strings without a lock.
    std::call_once(converted_, [this] {
        for (size_t i = 0; i < 2; ++i) {
            cp932_[i] = Converted(utf8_[i]);
        }
    });
    return cp932_[Index(chosen)];
}

#define SKARN_DEFINE_TEXT(name, japanese, english) const TextLiteral name{japanese, english};
SKARN_TEXT_TABLE(SKARN_DEFINE_TEXT)
#undef SKARN_DEFINE_TEXT

std::span<const TextLiteral* const> AllTextLiterals() {
#define SKARN_TEXT_ADDRESS(name, japanese, english) &name,
    // A static array, so the span that is returned stays valid for the whole run.
    static const TextLiteral* const kAll[] = {SKARN_TEXT_TABLE(SKARN_TEXT_ADDRESS)};
#undef SKARN_TEXT_ADDRESS
    return kAll;
}

}  // namespace skarn::text
