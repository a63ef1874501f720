#pragma once

#include "assets/generator/layer.h"
#include "assets/generator/text.h"

namespace skarn::assets {

// Each paints one picture at its sheet size; sheets leave clear (alpha 0) wherever the key belongs.
Layer PaintTitle(const Font& font);
Layer PaintUnitSheet();
Layer PaintUiSheet(const Font& font);
Layer PaintLogoSheet(const Font& font);

}  // namespace skarn::assets
