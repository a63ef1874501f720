#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skarn::test {

struct HttpReply {
    int status = 0;
    std::string headers;
    std::string body;
};

// Sends the raw request bytes over a fresh loopback connection and reads the reply until the server
// closes; empty when no status line came within the time-out.
std::optional<HttpReply> HttpExchange(uint16_t port, std::string_view request);

std::string HttpGet(std::string_view path);
// A POST with a Content-Length body and, unless empty, "Authorization: <authorization>".
std::string HttpPost(std::string_view path, std::string_view body, std::string_view authorization = "");

}  // namespace skarn::test
