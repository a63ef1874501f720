#pragma once

#include <string>
#include <string_view>

namespace skarn::server {

class ServerTables;

struct HttpAnswer {
    int status = 200;
    std::string json;
};

// True when the Authorization header is "Bearer " and the token; the comparison takes the same time
// whatever the bytes, so that a caller cannot find the token byte by byte.
bool BearerMatches(std::string_view authorization, std::string_view token);

// One authorised POST /admin/<action> with its JSON body. 200 with a small JSON result, 400 for a
// bad body, 404 for an unknown action or a slot without a connection.
HttpAnswer RunAdminRequest(ServerTables& tables, std::string_view action, std::string_view body);

}  // namespace skarn::server
