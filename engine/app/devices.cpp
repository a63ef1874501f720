#include "engine/app/devices.h"

namespace skarn::engine {

void OpenDevices(int /*deviceFlags*/) {}

void CloseDevices(int /*deviceFlags*/) {}

}  // namespace skarn::engine
