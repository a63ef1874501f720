#pragma once

#include <vector>

#include "assets/generator/picture.h"

namespace skarn::assets {

// The pictures side by side at twice their size on a dark ground, their key pixels shown as a
// checkerboard, for looking over the art.
Picture ContactSheet(const std::vector<const Picture*>& pictures, uint32_t colourKey);

}  // namespace skarn::assets
