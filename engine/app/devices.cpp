#include "engine/app/devices.h"

#include "engine/app/application.h"
#include "engine/input/input_events.h"
#include "engine/sound/audio.h"
#include "engine/sound/sound.h"

namespace skarn::engine {

void OpenDevices(int deviceFlags) {
    // Text input follows the window whether or not the input devices are wanted.
    input::FollowWindow();
    if ((deviceFlags & DeviceFlags::kSound) != 0) {
        CSound::StartWorker();
    }
    if ((deviceFlags & DeviceFlags::kMusic) != 0) {
        CAudio::StartWorker();
    }
}

void CloseDevices(int deviceFlags) {
    if ((deviceFlags & DeviceFlags::kMusic) != 0) {
        CAudio::StopWorker();
    }
    if ((deviceFlags & DeviceFlags::kSound) != 0) {
        CSound::StopWorker();
    }
    input::ShutDownInput();
}

}  // namespace skarn::engine
