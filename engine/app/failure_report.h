#pragma once

// Messages that say what failed on this platform, with SDL's own explanation appended.

#include <string>

#include "common/text/text_table.h"

namespace skarn::engine {

// The text (whose last "%s" takes SDL's error text, and a first one the subject when given) in the
// current language, as CP932 for a message box.
std::string FailureText(const text::TextLiteral& format, const char* subject = nullptr);

// The same as one warning line on standard error, in UTF-8.
void WarnFailure(const text::TextLiteral& format, const char* subject = nullptr);

}  // namespace skarn::engine
