#pragma once

// PNG pictures of shown frames, for tests and bug reports.

#include <cstdint>
#include <string>
#include <vector>

namespace skarn::engine {

// SKARN_SCREENSHOT_DIR, or null when screenshots are off.
const char* ScreenshotDirectory();
// Writes ARGB pixels (rows top to bottom) as "<directory>/<name>.png"; false when off or on failure.
bool WriteScreenshot(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace skarn::engine
