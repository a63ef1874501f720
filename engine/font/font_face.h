#pragma once

// Resolves the face names the game asks for to installed font files through fontconfig.

#include <string>
#include <string_view>

namespace skarn::engine::font {

// The family that stands in for a face name: the fixed-pitch Gothic for "MS Gothic" and its Japanese
// name, the proportional Gothic for the proportional and dialog faces; other names pass unchanged. The
// name may be UTF-8 or CP932.
std::string SubstituteFamily(std::string_view faceName);

// The font file fontconfig picks for the face name's family; empty when fontconfig has no font at all.
std::string ResolveFontFile(std::string_view faceName);

}  // namespace skarn::engine::font
