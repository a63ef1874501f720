/*
 * Expands the text table twice, into the definitions of the literals and into an array of their
 * addresses, so both follow the table's rows and order.
 */
#include "server/lobby/server_texts.h"

namespace skarn::text {

#define SKARN_DEFINE_SERVER_TEXT(name, japanese, english) const TextLiteral name{japanese, english};
SKARN_SERVER_TEXT_TABLE(SKARN_DEFINE_SERVER_TEXT)
#undef SKARN_DEFINE_SERVER_TEXT

std::span<const TextLiteral* const> AllServerTextLiterals() {
#define SKARN_SERVER_TEXT_ADDRESS(name, japanese, english) &name,
    static const TextLiteral* const kAll[] = {SKARN_SERVER_TEXT_TABLE(SKARN_SERVER_TEXT_ADDRESS)};
#undef SKARN_SERVER_TEXT_ADDRESS
    return kAll;
}

}  // namespace skarn::text
