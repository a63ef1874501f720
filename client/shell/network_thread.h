#pragma once

namespace skarn::client {

// The receive thread: created suspended at start, resumed by every connection attempt, it feeds the
// server's messages to the current scene until told to end or until the server closes the
// connection, which it reports with a box and ends the program.

// Creates the thread, suspended; the quit flag is cleared.
void CreateNetworkThread();
// Lets the thread run; resuming a running thread changes nothing.
void ResumeNetworkThread();
// Sets the quit flag, resumes the thread (it may never have run) and waits for it to end.
void StopNetworkThread();
bool NetworkThreadQuitRequested();

}  // namespace skarn::client
