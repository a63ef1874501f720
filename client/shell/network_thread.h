#pragma once

#include <cstdint>

// The network thread: created suspended at start, resumed by every connection attempt, it writes what
// the game sends and feeds the server's messages to the current scene until told to end. When it
// loses the server it closes the connection and leaves the rest to the frame loop, which shows the
// disconnect box and goes back to the title; it never waits for the main thread for that.

namespace skarn::client {

// Creates the thread, suspended; the quit flag is cleared.
void CreateNetworkThread();
// Lets the thread run; resuming a running thread changes nothing.
void ResumeNetworkThread();
// Sets the quit flag, resumes the thread (it may never have run) and waits for it to end.
void StopNetworkThread();
bool NetworkThreadQuitRequested();

// The thread that runs the frame loop, marked by GameMain. It must never wait for the network: each
// place that would is counted, and the count stays 0.
void MarkFrameThread();
bool OnFrameThread();
void CountFrameThreadNetworkWait();
uint64_t FrameThreadNetworkWaits();

}  // namespace skarn::client
