/*
 * A small blocking HTTP client for tests: HttpGet and HttpPost build the request text, and
 * HttpExchange sends it over a new loopback connection and splits the reply. Reading ends when the
 * server closes or stays silent for the time-out, so a connection left open costs the full wait
 * but still yields the reply.
 */
#include "tests/support/http_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace skarn::test {
namespace {

// Bounds each single poll, not the whole exchange.
constexpr int kReplyWaitMilliseconds = 10000;

// Stops early once the server answers: it may refuse a body without reading it.
void SendUntilAnswered(int socket, std::string_view bytes) {
    constexpr size_t kBlock = 65536;
    while (!bytes.empty()) {
        pollfd watched{socket, POLLIN | POLLOUT, 0};
        if (poll(&watched, 1, kReplyWaitMilliseconds) <= 0 || (watched.revents & POLLIN) != 0 ||
            (watched.revents & POLLOUT) == 0) {
            return;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process. A short send is fine, as only the bytes taken are
        // removed.
        const ssize_t sent = send(socket, bytes.data(), std::min(bytes.size(), kBlock), MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

}  // namespace

std::optional<HttpReply> HttpExchange(uint16_t port, std::string_view request) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (connect(socket, reinterpret_cast<sockaddr*>(&server), sizeof(server)) == 0) {
        SendUntilAnswered(socket, request);
        char block[4096];
        pollfd watched{socket, POLLIN, 0};
        while (poll(&watched, 1, kReplyWaitMilliseconds) > 0) {
            const ssize_t got = recv(socket, block, sizeof(block), 0);
            if (got <= 0) {
                break;
            }
            received.append(block, static_cast<size_t>(got));
        }
    }
    close(socket);
    const size_t headersEnd = received.find("\r\n\r\n");
    if (!received.starts_with("HTTP/1.1 ") || headersEnd == std::string::npos) {
        return std::nullopt;
    }
    HttpReply reply;
    // "HTTP/1.1 " is 9 characters long, so in "HTTP/1.1 404 Not Found" parsing starts at the first
    // 4 and stops at the space.
    std::from_chars(received.data() + 9, received.data() + received.size(), reply.status);
    // The headers keep the status line but not the blank line, whose four bytes are skipped to
    // reach the body.
    reply.headers = received.substr(0, headersEnd);
    reply.body = received.substr(headersEnd + 4);
    return reply;
}

std::string HttpGet(std::string_view path) {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
}

std::string HttpPost(std::string_view path, std::string_view body, std::string_view authorization) {
    std::string request = "POST " + std::string(path) + " HTTP/1.1\r\nHost: localhost\r\n";
    if (!authorization.empty()) {
        request += "Authorization: " + std::string(authorization) + "\r\n";
    }
    request +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return request + std::string(body);
}

}  // namespace skarn::test
