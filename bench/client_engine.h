#pragma once

// The client's engine brought up on the offscreen video driver for the frame benchmarks: window,
// devices, the client's start state, its two fonts and the UI pictures, as the game has them.

namespace skarn::bench {

// Settings made before it (frame rate, cursor) are kept. False, with a line on stderr, when no
// OpenGL 3.3 core context can be had.
bool BringUpClientEngine(int width, int height);
void ShutDownClientEngine();

}  // namespace skarn::bench
