#pragma once

// The devices other than graphics that the frame brings up with the window: input, sound effects and
// streamed music, chosen by DeviceFlags bits.

namespace skarn::engine {

// Failures show their own messages; the run goes on without the device.
void OpenDevices(int deviceFlags);
void CloseDevices(int deviceFlags);

}  // namespace skarn::engine
