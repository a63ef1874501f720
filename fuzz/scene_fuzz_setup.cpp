// What every client scene fuzz target starts with.

#include "client/shell/network_thread.h"

// Each scene's music track and sounds belong to the sound workers, which free them; the workers are not
// started here, so those objects stay with them. Fontconfig keeps its caches for the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:CAudio::Load\nleak:CSound::Load\nleak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A battle start, an own departure or a replay's end asks for the next scene and waits for it; with
    // the receive thread told to end, the wait returns at once.
    skarn::client::StopNetworkThread();
    return 0;
}
