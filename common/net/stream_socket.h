#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace skarn::net {

// Address reuse, no delay for small messages and non-blocking mode, as both programs use their sockets.
void SetStreamOptions(int descriptor);

// A dotted IPv4 address as it is, or the first IPv4 address the name resolves to; false when there is none.
bool ResolveIPv4(const std::string& host, in_addr& address);

enum class SendOutcome { kSent, kTimedOut, kFailed };

// While a connect is still under way the socket reports it is not connected yet.
enum class WhileConnecting { kFail, kWait };

// Sends every byte on a non-blocking socket, waiting for room while the socket is full (and, when asked,
// while it still connects) for at most stallMilliseconds in all; what is left then is not sent.
SendOutcome SendAll(int descriptor, const void* bytes, size_t length, int stallMilliseconds,
                    WhileConnecting whileConnecting);

// Sends what a non-blocking socket takes now: the bytes it took (0 while it is full), or -1 when it
// failed.
long SendSome(int descriptor, const uint8_t* bytes, size_t length);

}  // namespace skarn::net
