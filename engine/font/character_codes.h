#pragma once

namespace skarn::engine {

// The control and space characters that the text drawers treat specially.
namespace font_codes {
constexpr unsigned kBackspaceCode = 8;
constexpr unsigned kTabCode = 9;
constexpr unsigned kNewlineCode = 10;
constexpr unsigned kSpaceCode = 32;
constexpr unsigned kFullWidthSpaceCode = 0x8140;
}  // namespace font_codes

}  // namespace skarn::engine
