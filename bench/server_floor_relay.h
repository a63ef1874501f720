#pragma once

#include <sys/types.h>

#include <cstdint>

namespace skarn::bench {

// The floor of the relay benchmark: the least a relay over loopback TCP must do, with the server's
// own shape (a thread per connection, one lock per socket for whole sends). It speaks just enough of
// the protocol for the bots: the first KeepAlive, an accepted Login with the lobby counts, an entry
// with the flagship, and the relay of every Course to the sender's channel, the sender included.
// It runs in a child process so that its CPU time is measured like the server's.
struct FloorRelay {
    pid_t process = -1;
    uint16_t port = 0;
};

// Forks the relay; call it before the process starts any thread.
FloorRelay StartFloorRelay();
void StopFloorRelay(FloorRelay& relay);

}  // namespace skarn::bench
