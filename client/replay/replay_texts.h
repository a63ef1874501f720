#pragma once

#include <cstdint>
#include <string>

#include "client/replay/replay_format.h"
#include "common/text/text_table.h"

namespace skarn::client {

namespace replay {

// "m:ss" of milliseconds.
std::string ClockText(uint32_t milliseconds);
// What is wrong with a file, in a language (CP932); empty when nothing is.
std::string FaultText(const ParsedReplay& replay, text::Language language);

}  // namespace replay

}  // namespace skarn::client
