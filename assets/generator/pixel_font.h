#pragma once

#include <string>

#include "assets/generator/layer.h"

namespace skarn::assets {

// Digits and the multiplication sign drawn pixel by pixel, crisp at the 12- and 16-pixel image sizes
// where a scaled outline font smudges. Characters it does not know are skipped.
int PixelTextWidth(const std::string& text);
void DrawPixelText(Layer& layer, const std::string& text, float centreX, float centreY, Colour colour,
                   Colour shadow);

}  // namespace skarn::assets
