/*
 * Keeps the painters' shared colours as compile-time constants and fetches team colours from the
 * sheet layout's table. Every constant here is fully opaque; a painter that wants a translucent
 * tone derives it with WithAlpha.
 */
#pragma once

// The palette every sheet is painted from, so that they read as one family.

#include "assets/generator/colour.h"
#include "assets/sheet_layout.h"

namespace skarn::assets::style {

constexpr Colour kOutline = Colour::FromArgb(0xff0a0f18);
constexpr Colour kHullLight = Colour::FromArgb(0xffb4c2d6);
constexpr Colour kHullMid = Colour::FromArgb(0xff6e7f98);
constexpr Colour kHullDark = Colour::FromArgb(0xff323e52);
constexpr Colour kPanelDark = Colour::FromArgb(0xff0c1626);
constexpr Colour kPanelMid = Colour::FromArgb(0xff1b2b46);
constexpr Colour kPanelEdge = Colour::FromArgb(0xff3a4f74);
constexpr Colour kAccent = Colour::FromArgb(0xff3fd0ff);
constexpr Colour kAccentDeep = Colour::FromArgb(0xff1a7fb8);
constexpr Colour kTextLight = Colour::FromArgb(0xffeaf6ff);
constexpr Colour kTextDim = Colour::FromArgb(0xff93a8c8);
constexpr Colour kOwn = Colour::FromArgb(0xff40ffe0);
constexpr Colour kFlame = Colour::FromArgb(0xffffb040);
constexpr Colour kFlameCore = Colour::FromArgb(0xfffff0b0);

// The index is not checked, and a negative team would become a huge size_t, so callers must pass a
// number from 0 that lies within the table.
inline Colour Team(int team) {
    return Colour::FromArgb(sheet::kTeamColours[static_cast<size_t>(team)]);
}

}  // namespace skarn::assets::style
