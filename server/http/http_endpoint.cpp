/*
 * Serves the status, metrics and admin routes with httplib. Start sets the limits and routes,
 * binds the socket and runs the listening loop on its own thread, while a thread pool runs the
 * handlers. Status and metrics take a new snapshot for each request. An admin call has to pass the
 * settings, token and body size checks, in that order, before RunAdminRequest sees it.
 */
#include "server/http/http_endpoint.h"

#include <httplib.h>

#include "server/http/admin_requests.h"
#include "server/http/server_snapshot.h"
#include "server/http/status_page.h"
#include "server/net/server_tables.h"

namespace skarn::server {
namespace {

constexpr char kJsonType[] = "application/json";
constexpr time_t kReadTimeoutSeconds = 5;
constexpr char kAdminPrefix[] = "/admin/";

void Answer(httplib::Response& response, const HttpAnswer& answer) {
    response.status = answer.status;
    response.set_content(answer.json, kJsonType);
}

// The body, read here rather than by the library: its own limit does not cover chunked bodies.
std::optional<std::string> ReadCappedBody(const httplib::ContentReader& reader) {
    std::string body;
    bool tooLarge = false;
    reader([&](const char* data, size_t length) {
        // Checked before appending, so the buffer never exceeds the limit: 4096 bytes pass and one
        // more is refused. Returning false stops the reading.
        if (body.size() + length > HttpEndpoint::kMaxBodyBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (tooLarge) {
        return std::nullopt;
    }
    return body;
}

}  // namespace

struct HttpEndpoint::Routes {
    httplib::Server server;
};

HttpEndpoint::HttpEndpoint(ServerTables& tables, std::chrono::steady_clock::time_point started)
    : tables_(tables), started_(started), routes_(std::make_unique<Routes>()) {}

HttpEndpoint::~HttpEndpoint() {
    // Destroying a std::thread that is still joinable ends the process, so the loop must be
    // stopped and joined first.
    Stop();
}

uint16_t HttpEndpoint::Start(const std::string& host, uint16_t port) {
    httplib::Server& server = routes_->server;
    // httplib takes ownership of the pool returned here.
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_write_timeout(kReadTimeoutSeconds, 0);
    // One request per connection: a refused body is left unread, and the socket must not be reused.
    server.set_keep_alive_max_count(1);
    const auto uptime = [this] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_)
            .count();
    };
    server.Get("/status", [this, uptime](const httplib::Request&, httplib::Response& response) {
        response.set_content(StatusJson(TakeSnapshot(tables_), uptime()), kJsonType);
    });
    server.Get("/metrics", [this, uptime](const httplib::Request&, httplib::Response& response) {
        response.set_content(MetricsText(TakeSnapshot(tables_), tables_.Counters(), uptime()),
                             kMetricsContentType);
    });
    server.Post(R"(/admin/([a-z]+))", [this](const httplib::Request& request, httplib::Response& response,
                                             const httplib::ContentReader& reader) {
        const auto settings = tables_.Settings();
        // While admin calls are off the answer is 404 whatever token was sent.
        if (!settings->AdminCallsEnabled()) {
            return Answer(response, {404, R"({"error":"not found"})"});
        }
        if (!BearerMatches(request.get_header_value("Authorization"), settings->adminToken)) {
            response.set_header("WWW-Authenticate", "Bearer");
            return Answer(response, {401, R"({"error":"unauthorized"})"});
        }
        // Read only after the token matched, so a caller without it cannot make the server buffer
        // a body.
        const auto body = ReadCappedBody(reader);
        if (!body) {
            return Answer(response, {413, R"({"error":"body too large"})"});
        }
        // The prefix length leaves out the NUL, so "/admin/kick" gives "kick".
        Answer(response, RunAdminRequest(tables_, request.path.substr(sizeof(kAdminPrefix) - 1), *body));
    });
    // bind_to_any_port returns the chosen port or a negative value; the other branch gives the
    // bool of bind_to_port the same form.
    const int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        return 0;
    }
    // Binding comes before the thread, so that a failure and the chosen port can be returned to
    // the caller. The thread refers to the server inside routes_, which must therefore outlive it.
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    return static_cast<uint16_t>(bound);
}

void HttpEndpoint::Stop() {
    // Not joinable before a successful Start or after an earlier Stop, so extra calls do nothing.
    if (thread_.joinable()) {
        routes_->server.stop();
        thread_.join();
    }
}

}  // namespace skarn::server
