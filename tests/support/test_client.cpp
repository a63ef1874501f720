/*
 * Connects to a server on the loopback address and exchanges protocol messages with it on behalf
 * of a test. A reader thread cuts the incoming bytes into messages, answers keep-alives if the
 * options say so and queues everything in received_ under mutex_; the test takes messages from the
 * front. Taking is final: what a call skips is gone for later calls. Sending has its own mutex,
 * because the reader's answers and the test's messages share one socket and must not mix.
 */
#include "tests/support/test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "common/protocol/stream_framer.h"

namespace skarn::test {

TestClient::TestClient(uint16_t port) : TestClient(port, Options{}) {}

TestClient::TestClient(uint16_t port, Options options) : options_(options) {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The size is set before connecting because TCP settles its window scaling during the
    // handshake.
    if (options_.receiveBuffer > 0) {
        setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &options_.receiveBuffer, sizeof(options_.receiveBuffer));
    }
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding must come before connect. The local port stays 0, so the system still chooses it.
    if (!options_.sourceAddress.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, options_.sourceAddress.c_str(), &local.sin_addr) != 1 ||
            bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            close(socket_);
            throw std::runtime_error("cannot bind the source address " + options_.sourceAddress);
        }
    }
    if (connect(socket_, reinterpret_cast<sockaddr*>(&server), sizeof(server)) != 0) {
        close(socket_);
        throw std::runtime_error("cannot connect to the server");
    }
    // Without the reader nothing is queued and closed_ stays false, so the waiting calls just run
    // into their time-outs.
    if (!options_.neverRead) {
        reader_ = std::thread([this] { ReadLoop(); });
    }
}

TestClient::~TestClient() {
    // The reader looks at stop_ between its short waits. The socket is closed only after the join,
    // so the thread never uses a descriptor that has been given away.
    stop_ = true;
    if (reader_.joinable()) {
        reader_.join();
    }
    close(socket_);
}

void TestClient::Close() {
    std::lock_guard lock(sendMutex_);
    if (socket_ >= 0) {
        // Shutting down keeps the descriptor valid for the reader, which then sees the end of the
        // stream and sets closed_; the destructor does the closing.
        shutdown(socket_, SHUT_RDWR);
    }
}

void TestClient::ReadLoop() {
    protocol::StreamFramer framer(protocol::Direction::kToClient);
    uint8_t block[protocol::kClientReceiveSize];
    while (!stop_) {
        if (paused_) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        if (options_.readPause > 0ms) {
            std::this_thread::sleep_for(options_.readPause);
        }
        pollfd watched{socket_, POLLIN, 0};
        // The 50 ms limit lets the loop notice stop_ and paused_ while the server is silent.
        if (poll(&watched, 1, 50) <= 0) {
            continue;
        }
        const ssize_t received = recv(socket_, block, sizeof(block), 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0) {
            break;
        }
        std::vector<protocol::Bytes> messages;
        // The bytes are copied because block is overwritten by the next read.
        framer.Feed({block, static_cast<size_t>(received)}, [&](const protocol::FramedMessage& message) {
            messages.emplace_back(message.bytes.begin(), message.bytes.end());
        });
        // Answers go out before mutex_ is taken: a send can block, and the test must still be able
        // to take messages meanwhile.
        for (const protocol::Bytes& message : messages) {
            if (OpcodeOf(message) == protocol::KeepAlive::kOpcode) {
                ++keepAlives_;
                if (options_.answerKeepAlive) {
                    Send(protocol::KeepAlive{});
                }
            }
        }
        std::lock_guard lock(mutex_);
        for (protocol::Bytes& message : messages) {
            received_.push_back(std::move(message));
        }
        changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void TestClient::SendBytes(const protocol::Bytes& bytes) {
    SendRaw({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void TestClient::SendRaw(std::string_view bytes) {
    std::lock_guard lock(sendMutex_);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a signal that
        // would end the test program. The rest of the bytes is then dropped without a report to
        // the caller.
        const ssize_t written = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        sent += static_cast<size_t>(written);
    }
}

// The record is the opcode, the name field, the version field and the trailer as its last byte.
// Short values stay padded with zeros and long ones are cut.
protocol::Bytes TestClient::LoginBytes(std::string_view name, std::string_view versionField) {
    protocol::Bytes bytes(protocol::kFixedLength<protocol::Login>, 0);
    bytes[0] = protocol::Login::kOpcode;
    for (size_t i = 0; i < name.size() && i < protocol::kMaxNameBytes; ++i) {
        bytes[1 + i] = static_cast<uint8_t>(name[i]);
    }
    for (size_t i = 0; i < versionField.size() && i < protocol::kVersionField; ++i) {
        bytes[1 + protocol::kNameField + i] = static_cast<uint8_t>(versionField[i]);
    }
    bytes.back() = protocol::Trailer(protocol::Login::kOpcode);
    return bytes;
}

std::optional<int> TestClient::Login(std::string_view name) {
    Send(protocol::Login{.name = std::string(name), .version = protocol::kProgramVersion});
    const auto result = WaitFor<protocol::LoginResult>(protocol::LoginResult::kOpcode);
    if (!result) {
        return std::nullopt;
    }
    return result->result;
}

// The caller must hold mutex_. Unwanted keep-alives at the front are discarded for good, even when
// no other message follows.
std::optional<protocol::Bytes> TestClient::TakeLocked(bool keepAlives) {
    while (!received_.empty()) {
        protocol::Bytes message = std::move(received_.front());
        received_.pop_front();
        if (keepAlives || OpcodeOf(message) != protocol::KeepAlive::kOpcode) {
            return message;
        }
    }
    return std::nullopt;
}

std::optional<protocol::Bytes> TestClient::Next(std::chrono::milliseconds timeout, bool keepAlives) {
    std::unique_lock lock(mutex_);
    std::optional<protocol::Bytes> message;
    // The condition itself takes the message, and does so before looking at closed_, so messages
    // that came before the connection closed are still handed out.
    changed_.wait_for(lock, timeout, [&] {
        message = TakeLocked(keepAlives);
        return message.has_value() || closed_;
    });
    return message;
}

std::optional<protocol::Bytes> TestClient::WaitFor(uint8_t opcode, std::chrono::milliseconds timeout) {
    // One deadline covers all skipped messages: with 5 seconds allowed, an unrelated message after
    // 2 leaves 3 for the rest. A zero timeout returns empty without looking at the queue.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            return std::nullopt;
        }
        auto message = Next(left, opcode == protocol::KeepAlive::kOpcode);
        if (!message) {
            return std::nullopt;
        }
        if (OpcodeOf(*message) == opcode) {
            return message;
        }
    }
}

std::vector<protocol::Bytes> TestClient::TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<protocol::Bytes> messages;
    while (auto message = TakeLocked(false)) {
        messages.push_back(std::move(*message));
    }
    return messages;
}

bool TestClient::WaitClosed(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return closed_; });
}

std::string Opcodes(const std::vector<protocol::Bytes>& messages) {
    std::string text;
    for (const protocol::Bytes& message : messages) {
        // Each message adds one character, so opcodes 0x41 and 0x42 give "AB".
        text += static_cast<char>(OpcodeOf(message));
    }
    return text;
}

}  // namespace skarn::test
