#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/protocol/messages.h"

namespace skarn::test {

using namespace std::chrono_literals;

// A client of the real server over loopback: sends raw bytes or codec messages and collects what
// the server sends, framed with the client's length table, on a reader thread.
class TestClient {
public:
    struct Options {
        // Answer every KeepAlive with a KeepAlive, as the lobby and battle scenes do.
        bool answerKeepAlive = true;
        // A small receive buffer makes the server's sends block sooner (0: the system's).
        int receiveBuffer = 0;
        // Do not read at all (the bytes pile up in the kernel).
        bool neverRead = false;
        // A pause after each block read, for a slow reader (0: none).
        std::chrono::milliseconds readPause{0};
        // The local address to connect from (empty: the system's choice), e.g. "127.0.0.2".
        std::string sourceAddress{};
    };

    explicit TestClient(uint16_t port);
    TestClient(uint16_t port, Options options);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void SendBytes(const protocol::Bytes& bytes);
    void SendRaw(std::string_view bytes);
    template <typename Message>
    void Send(const Message& message) {
        SendBytes(protocol::Encode(message));
    }
    // A Login record with the given name and the raw 7-byte version field.
    static protocol::Bytes LoginBytes(std::string_view name, std::string_view versionField);

    // Sends Login with the current version and waits for the LoginResult; its result or empty.
    std::optional<int> Login(std::string_view name);

    // The next message that is not a KeepAlive (or any, when keepAlives is true); empty on time-out.
    std::optional<protocol::Bytes> Next(std::chrono::milliseconds timeout = 5s, bool keepAlives = false);
    // Skips messages up to the next one with the opcode.
    std::optional<protocol::Bytes> WaitFor(uint8_t opcode, std::chrono::milliseconds timeout = 5s);
    template <typename Message>
    std::optional<Message> WaitFor(uint8_t opcode, std::chrono::milliseconds timeout = 5s) {
        const auto bytes = WaitFor(opcode, timeout);
        return bytes ? protocol::Decode<Message>(*bytes) : std::nullopt;
    }
    // Every message received and not yet taken, KeepAlives left out.
    std::vector<protocol::Bytes> TakeAll();
    // True once the server closed the connection, waiting up to timeout for it.
    bool WaitClosed(std::chrono::milliseconds timeout = 5s);
    int KeepAlivesReceived() const { return keepAlives_.load(); }
    // Stops and resumes reading, as a stalled link does; nothing is read or answered meanwhile.
    void PauseReading(bool paused) { paused_ = paused; }
    // Shuts the connection down in both directions, as a vanishing client does.
    void Close();

private:
    void ReadLoop();
    std::optional<protocol::Bytes> TakeLocked(bool keepAlives);

    Options options_;
    int socket_ = -1;
    std::mutex sendMutex_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<protocol::Bytes> received_;
    bool closed_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> keepAlives_{0};
    std::thread reader_;
};

inline uint8_t OpcodeOf(const protocol::Bytes& message) {
    return message.empty() ? 0 : message[0];
}

// The opcodes of a list of messages, as text, for readable sequence checks.
std::string Opcodes(const std::vector<protocol::Bytes>& messages);

}  // namespace skarn::test
