/*
 * Runs a minimal relay server in a forked child, which passes courses between the participants of
 * a channel and keeps no battle state. The child sends its port back through a pipe, then Relay
 * accepts connections and gives each a slot and a thread that reads, frames and forwards in Serve.
 * members_ is indexed by slot, with a lock for each socket; places_ maps channel and place to a
 * slot, is changed under entryLock_ and is read without it when relaying. StopFloorRelay ends the
 * child by killing it.
 */
#include "bench/server_floor_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "common/protocol/messages.h"
#include "common/protocol/stream_framer.h"

namespace skarn::bench {
namespace {

constexpr int kMaxConnections = 128;
constexpr uint16_t kFlagshipShips = 15000;
constexpr uint16_t kStartX = 1600;
constexpr uint16_t kStartY = 3000;

// A socket of -1 marks a free slot. sendLock also keeps messages from different threads from
// mixing on one connection.
struct Member {
    int socket = -1;
    std::mutex sendLock;
};

class Relay {
public:
    explicit Relay(int listener) : listener_(listener) {}

    void Run() {
        while (true) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            const int on = 1;
            // Small messages go out at once instead of waiting to be merged with later ones.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            const int slot = TakeFreeSlot(fd);
            if (slot < 0) {
                close(fd);
                continue;
            }
            // Nothing joins these threads; they may use this because the Relay is static in the
            // child and Run does not return.
            std::thread([this, slot] { Serve(slot); }).detach();
        }
    }

private:
    // A slot whose connection has ended is used again.
    int TakeFreeSlot(int fd) {
        for (int slot = 0; slot < kMaxConnections; ++slot) {
            Member& member = members_[slot];
            std::lock_guard lock(member.sendLock);
            if (member.socket < 0) {
                member.socket = fd;
                return slot;
            }
        }
        return -1;
    }

    void SendTo(int slot, const protocol::Bytes& bytes) {
        Member& member = members_[slot];
        std::lock_guard lock(member.sendLock);
        if (member.socket < 0) {
            return;
        }
        // send may take only part of the bytes. The lock is held until the last one, so no other
        // thread's message can land in the middle.
        size_t done = 0;
        while (done < bytes.size()) {
            // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
            // whole child.
            const ssize_t sent = send(member.socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) {
                return;
            }
            done += static_cast<size_t>(sent);
        }
    }

    // Participants of a channel, in place order: twenty places per channel, by arrival.
    void SendToChannel(int channel, const protocol::Bytes& bytes) {
        for (int place = 0; place < protocol::kParticipants; ++place) {
            // A stored 6 means slot 5. The sender is not left out, so it gets its own course back.
            if (const int taken = places_[channel][place].load(std::memory_order_acquire); taken > 0) {
                SendTo(taken - 1, bytes);
            }
        }
    }

    void Enter(int slot, const protocol::EnterChannel& entry, int& channel, int& place) {
        // Held throughout, so two newcomers cannot take the same place. SendTo locks a sendLock
        // inside it; nothing may take the two in the opposite order.
        std::lock_guard lock(entryLock_);
        for (int free = 0; free < protocol::kParticipants; ++free) {
            if (places_[entry.channel][free].load() == 0) {
                channel = entry.channel;
                place = free;
                break;
            }
        }
        // With every place taken, channel stays -1 and the client gets no answer; it may try to
        // enter again.
        if (channel < 0) {
            return;
        }
        protocol::EnterAccepted accepted;
        accepted.participant = static_cast<uint8_t>(place);
        accepted.maxEn = 500;
        // Goes out before the place is published, so no relayed course can reach the newcomer
        // ahead of its acceptance.
        SendTo(slot, protocol::Encode(accepted));
        places_[channel][place].store(slot + 1, std::memory_order_release);
        const protocol::MemberInfo newcomer{
            .index = static_cast<uint8_t>(place), .name = "p", .spd = entry.spd};
        SendToChannel(channel, protocol::Encode(newcomer));
        for (int other = 0; other < protocol::kParticipants; ++other) {
            if (other != place && places_[channel][other].load() > 0) {
                SendTo(slot, protocol::Encode(
                                 protocol::MemberInfo{.index = static_cast<uint8_t>(other), .name = "p"}));
            }
        }
        protocol::Bytes flagship;
        protocol::AppendTo(flagship, protocol::UnitCreated{static_cast<uint8_t>(place), 0, kFlagshipShips});
        protocol::AppendTo(flagship, protocol::Course{static_cast<uint8_t>(place), 0, kStartX, kStartY, 0,
                                                      kStartX, kStartY, 0});
        SendToChannel(channel, flagship);
    }

    void Leave(int slot, int channel, int place) {
        // A connection that never entered a channel has no place to free. The place goes first, so
        // that new relays stop finding the slot before its socket closes.
        if (channel >= 0) {
            std::lock_guard lock(entryLock_);
            places_[channel][place].store(0, std::memory_order_release);
        }
        Member& member = members_[slot];
        // Closing under sendLock waits for a send in progress; the -1 then stops later sends and
        // lets TakeFreeSlot hand the slot out again.
        std::lock_guard lock(member.sendLock);
        close(member.socket);
        member.socket = -1;
    }

    void Serve(int slot) {
        SendTo(slot, protocol::Encode(protocol::KeepAlive{}));
        // Lives as long as the connection, because a message may be split between two receives.
        protocol::StreamFramer framer(protocol::Direction::kToServer, true);
        int channel = -1;
        int place = -1;
        std::array<uint8_t, protocol::kServerReceiveSize> block{};
        while (true) {
            // Read without sendLock: while the slot is taken, only this thread's own Leave changes
            // the socket.
            const ssize_t received = recv(members_[slot].socket, block.data(), block.size(), 0);
            if (received <= 0) {
                Leave(slot, channel, place);
                return;
            }
            framer.Feed(protocol::ByteSpan(block.data(), static_cast<size_t>(received)),
                        [&](const protocol::FramedMessage& message) {
                            // The record's contents are not examined; each login gets the same
                            // default answers.
                            if (message.loginRecord) {
                                framer.SetLoggedIn(true);
                                SendTo(slot, protocol::Encode(protocol::LoginResult{}));
                                SendTo(slot, protocol::Encode(protocol::LobbyCounts{}));
                                return;
                            }
                            const protocol::ByteSpan bytes = message.bytes;
                            // A second entry is ignored while the client is in a channel. The
                            // range check comes before Enter, which uses the number as an index.
                            if (bytes[0] == protocol::EnterChannel::kOpcode && channel < 0) {
                                if (const auto entry = protocol::Decode<protocol::EnterChannel>(bytes);
                                    entry && entry->channel < protocol::kChannels) {
                                    Enter(slot, *entry, channel, place);
                                }
                            } else if (bytes[0] == protocol::Course::kOpcode && channel >= 0) {
                                protocol::Bytes relay(bytes.begin(), bytes.end());
                                // Byte 0 is the opcode; byte 1 is overwritten with the place given
                                // at entry, whatever the client wrote. From place 3, a course
                                // always goes out with 3.
                                relay[1] = static_cast<uint8_t>(place);
                                SendToChannel(channel, relay);
                            }
                        });
        }
    }

    const int listener_;
    std::array<Member, kMaxConnections> members_{};
    std::mutex entryLock_;
    // Slot + 1 of the participant at each place; 0 for a free place.
    std::array<std::array<std::atomic<int>, protocol::kParticipants>, protocol::kChannels> places_{};
};

}  // namespace

FloorRelay StartFloorRelay() {
    int ports[2];
    if (pipe(ports) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ports[0]);
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // Reachable from this machine only. The port stays 0 from the initialiser, so the kernel
        // picks a free one and getsockname reads it back.
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(local);
        if (bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
            listen(listener, SOMAXCONN) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            // Unlike exit, _exit does not run handlers or flush stdio buffers inherited from the
            // parent.
            _exit(1);
        }
        const uint16_t port = ntohs(local.sin_port);
        // Sent only once the socket is listening, so a client may connect as soon as the parent
        // knows the port.
        if (write(ports[1], &port, sizeof(port)) != sizeof(port)) {
            _exit(1);
        }
        close(ports[1]);
        static Relay relay(listener);
        relay.Run();
        _exit(0);
    }
    // The parent must drop its writing end, or the read below would wait for ever when the child
    // exits without sending a port.
    close(ports[1]);
    FloorRelay relay;
    relay.process = child;
    if (child < 0 || read(ports[0], &relay.port, sizeof(relay.port)) != sizeof(relay.port)) {
        // Port 0 reports failure; process keeps the child's id, so StopFloorRelay can still reap
        // it.
        relay.port = 0;
    }
    close(ports[0]);
    return relay;
}

void StopFloorRelay(FloorRelay& relay) {
    // The test matters: kill with 0 or -1 would signal a whole group of processes. Setting -1
    // afterwards makes a second call do nothing.
    if (relay.process > 0) {
        kill(relay.process, SIGKILL);
        waitpid(relay.process, nullptr, 0);
        relay.process = -1;
    }
}

}  // namespace skarn::bench
