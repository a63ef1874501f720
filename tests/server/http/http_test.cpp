/*
 * Tests the server's HTTP interface next to a live game: clients log in on the game port, and
 * requests on the HTTP port read or change what they caused. The fixture starts the server and
 * learns both ports in SetUp, which has to run before a request can be sent. Requests mostly go
 * through Exchange, with Admin adding the action path and the Authorization value. Effects are
 * then confirmed on the other side, by client messages, log lines or the ban file.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "common/text/encoding.h"
#include "tests/server/admin/admin_fixture.h"
#include "tests/support/http_exchange.h"

namespace skarn::test {
namespace {

using nlohmann::json;

constexpr char kToken[] = "0123456789abcdef-token";
// The same token behind its scheme; the two constants have to change together.
constexpr char kBearer[] = "Bearer 0123456789abcdef-token";

// Game messages carry text in CP932 while these sources and the JSON are UTF-8. value() throws if
// a character has no counterpart, which fails the test.
std::string Cp932(const char* utf8) {
    return text::Utf8ToCp932(utf8).value();
}

class HttpTest : public testing::Test {
protected:
    // A derived fixture can pass other settings. The lambda completes the options before server_
    // is constructed from them; port 0 lets the system pick a free HTTP port, so SetUp has to read
    // it from the log.
    explicit HttpTest(const std::string& settings = std::string("AdminToken=") + kToken + "\n")
        : server_([&] {
              ServerProcess::Options options = AdminServerOptions(settings);
              options.arguments.insert(options.arguments.end(), {"--http", "0"});
              return options;
          }()) {}

    void SetUp() override {
        port_ = server_.Port();
        const auto line = server_.WaitForLine("HTTP start  PORT:");
        ASSERT_TRUE(line);
        // The digits after the last colon are the port; earlier colons in the line do no harm.
        httpPort_ = static_cast<uint16_t>(
            std::stoi(server_.Lines()[*line].substr(server_.Lines()[*line].rfind(':') + 1)));
    }

    // A missing reply is recorded as a failure but returns an empty HttpReply, so the calling test
    // goes on. The request is cut to 80 characters to keep the output short.
    HttpReply Exchange(const std::string& request) {
        const auto reply = HttpExchange(httpPort_, request);
        EXPECT_TRUE(reply) << request.substr(0, 80);
        return reply.value_or(HttpReply{});
    }
    json Status() { return json::parse(Exchange(HttpGet("/status")).body); }
    // The last argument is the complete Authorization value, scheme included, so tests can send a
    // malformed one.
    HttpReply Admin(const std::string& action, const std::string& body, const std::string& bearer = kBearer) {
        return Exchange(HttpPost("/admin/" + action, body, bearer));
    }

    ServerProcess server_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
};

TEST_F(HttpTest, StatusShowsTheLobbyAndChannelsWithNamesInUtf8) {
    auto creator = LoggedInClient(port_, "creator");
    auto watcher = LoggedInClient(port_, "watcher");
    creator->Send(ChannelRequest(2, Cp932("第三水域"), {Cp932("赤軍"), "Blue", "", ""}, "secret"));
    // The watcher's message shows that the channel exists before the creator asks to enter it.
    ASSERT_TRUE(watcher->WaitFor(protocol::ChannelInfo::kOpcode));
    creator->Send(EntryRequest(2, 1, "secret"));
    ASSERT_TRUE(creator->WaitFor(protocol::EnterAccepted::kOpcode));
    // The creator leaves the lobby on his own thread, maybe only after the acceptance went out.
    json status = Status();
    // Polls for up to 500 times 10 ms, about 5 s. If the lobby count never reaches 1, the check
    // below reports it.
    for (int wait = 0; wait < 500 && status["lobby"] != 1; ++wait) {
        std::this_thread::sleep_for(10ms);
        status = Status();
    }
    EXPECT_EQ(status["version"], "0.357c");
    EXPECT_TRUE(status["uptime_s"].is_number_integer());
    EXPECT_EQ(status["open"], true);
    EXPECT_EQ(status["players"], 2);
    EXPECT_EQ(status["max_players"], 120);
    EXPECT_EQ(status["lobby"], 1);
    // The channel requested with 2 is listed under index 3, and the entry with 1 counts for the
    // second team, "Blue". Unnamed teams stay in the list, and the password shows up merely as
    // true.
    const json expectedChannels = json::parse(R"([{"index":3,"name":"第三水域","locked":false,"password":true,
        "teams":[{"name":"赤軍","members":0},{"name":"Blue","members":1},{"name":"","members":0},
                 {"name":"","members":0}]}])");
    EXPECT_EQ(status["channels"], expectedChannels);

    server_.SendConsoleLine("/close");
    ASSERT_TRUE(server_.WaitForLine("Socket Close"));
    json closed = Status();
    // The uptime varies from run to run; without it the whole object can be compared, which also
    // catches unexpected extra fields.
    closed.erase("uptime_s");
    EXPECT_EQ(
        closed,
        json::parse(
            R"({"version":"0.357c","open":false,"players":0,"max_players":120,"lobby":0,"channels":[]})"));
}

// name -> labels -> value, checking that every sample belongs to a metric declared with HELP and TYPE.
std::map<std::string, std::map<std::string, double>> ParseMetrics(const std::string& text) {
    std::map<std::string, std::map<std::string, double>> samples;
    std::set<std::string> helped;
    std::map<std::string, std::string> types;
    const std::regex help(R"(# HELP ([a-z_]+) .+)");
    const std::regex type(R"(# TYPE ([a-z_]+) (counter|gauge))");
    // Accepts at most one label and a plain non-negative number. The label group keeps its braces:
    // skarn_logins_total{result="ok"} 2 is stored under the name, then {result="ok"}. A sample
    // without labels leaves the group unmatched, which reads as "", hence the [""] lookups in the
    // test.
    const std::regex sample(R"(([a-z_]+)(\{[a-z_]+="[^"\\]*"\})? ([0-9]+(\.[0-9]+)?))");
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    // Lines are judged in order: HELP must have been seen before TYPE, and TYPE before a sample of
    // that name.
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, help)) {
            helped.insert(match[1]);
        } else if (std::regex_match(line, match, type)) {
            EXPECT_TRUE(helped.count(match[1])) << "TYPE before HELP: " << line;
            types[match[1]] = match[2];
        } else if (std::regex_match(line, match, sample)) {
            EXPECT_TRUE(types.count(match[1])) << "undeclared: " << line;
            samples[match[1]][match[2]] = std::stod(match[3]);
        } else {
            // Blank lines end up here as well, since none of the three patterns matches them.
            ADD_FAILURE() << "not exposition text: " << line;
        }
    }
    return samples;
}

TEST_F(HttpTest, MetricsAreExpositionTextAndTheirCountersMoveAsMessagesFlow) {
    const HttpReply first = Exchange(HttpGet("/metrics"));
    EXPECT_NE(first.headers.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
    auto before = ParseMetrics(first.body);
    for (const char* name :
         {"skarn_connections", "skarn_players", "skarn_lobby_members", "skarn_channel_participants",
          "skarn_logins_total", "skarn_messages_relayed_total", "skarn_bytes_sent_total",
          "skarn_bytes_received_total", "skarn_send_overflow_total", "skarn_login_timeout_total",
          "skarn_refused_total", "skarn_kicks_total", "skarn_uptime_seconds"}) {
        EXPECT_TRUE(before.count(name)) << name;
    }
    // Labelled metrics list all their label values from the start, before any client has
    // connected.
    EXPECT_EQ(before["skarn_channel_participants"].size(), 6u);
    EXPECT_EQ(before["skarn_refused_total"].size(), 4u);

    auto speaker = LoggedInClient(port_, "speaker");
    auto listener = LoggedInClient(port_, "listener");
    UntilEcho(*speaker, "hello");
    auto after = ParseMetrics(Exchange(HttpGet("/metrics")).body);
    // The gauges are compared with fixed numbers, because exactly two clients are connected. The
    // counters are compared with their earlier values, so whatever was counted before does not
    // matter. A missing sample reads as 0 through operator[].
    EXPECT_EQ(after["skarn_connections"][""], 2);
    EXPECT_EQ(after["skarn_players"][""], 2);
    EXPECT_EQ(after["skarn_lobby_members"][""], 2);
    EXPECT_EQ(after["skarn_logins_total"]["{result=\"ok\"}"],
              before["skarn_logins_total"]["{result=\"ok\"}"] + 2);
    EXPECT_GE(after["skarn_messages_received_total"]["{opcode=\"c\"}"], 3);
    EXPECT_GT(after["skarn_messages_relayed_total"][""], before["skarn_messages_relayed_total"][""]);
    EXPECT_GT(after["skarn_bytes_received_total"][""], before["skarn_bytes_received_total"][""]);
    EXPECT_GT(after["skarn_bytes_sent_total"][""], before["skarn_bytes_sent_total"][""]);
}

TEST_F(HttpTest, AdminCallsWithoutTheRightTokenAre401AndChangeNothing) {
    auto player = LoggedInClient(port_, "player");
    // Besides an empty value and a wrong token, the list has the right token cut short,
    // lengthened, under a lower-case or different scheme, and with no scheme.
    for (const char* authorization : {"", "Bearer wrong-token-of-length", "Bearer 0123456789abcdef-toke",
                                      "Bearer 0123456789abcdef-token2", "bearer 0123456789abcdef-token",
                                      "Basic 0123456789abcdef-token", kToken}) {
        const HttpReply reply = Admin("kick", R"({"slot":0})", authorization);
        EXPECT_EQ(reply.status, 401) << authorization;
        EXPECT_EQ(Admin("ban", R"({"address":"127.0.0.1"})", authorization).status, 401) << authorization;
    }
    // The status code alone would not show that nothing happened, so the player must still be
    // connected and served, and neither a log line nor a ban file may exist.
    EXPECT_FALSE(player->WaitClosed(0ms));
    UntilEcho(*player, "still here");
    EXPECT_EQ(server_.CountLines("by http"), 0u);
    EXPECT_FALSE(std::filesystem::exists(server_.Folder() / "ban.txt"));
}

TEST_F(HttpTest, AdminCallsWithTheTokenActAndAreLogged) {
    auto player = LoggedInClient(port_, "player");
    auto victim = LoggedInClient(port_, "victim", From(kBannedAddress));

    HttpReply reply = Admin("announce", R"({"text":"メンテナンス開始"})");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(json::parse(reply.body)["ok"], true);
    EXPECT_TRUE(ReceivesServerLine(*player, Cp932("メンテナンス開始")));

    EXPECT_EQ(Admin("mute", R"({"slot":1,"minutes":3})").status, 200);
    EXPECT_TRUE(server_.WaitForLine("Mute #1 victim (127.0.0.2) by http"));
    EXPECT_EQ(Admin("unmute", R"({"slot":1})").status, 200);
    // The first unmute removed the mute, so there is nothing left to find.
    EXPECT_EQ(Admin("unmute", R"({"slot":1})").status, 404);

    EXPECT_EQ(Admin("ban", R"({"slot":1,"minutes":30,"reason":"grief"})").status, 200);
    EXPECT_TRUE(victim->WaitClosed());
    EXPECT_TRUE(server_.WaitForLine("Ban 127.0.0.2/32 by http"));
    EXPECT_TRUE(RefusedAtAccept(port_, kBannedAddress));
    EXPECT_EQ(Admin("unban", R"({"address":"127.0.0.2/32"})").status, 200);
    EXPECT_TRUE(server_.WaitForLine("Unban 127.0.0.2/32 by http"));
    EXPECT_EQ(Admin("ban", R"({"address":"10.9.0.0/16","reason":"range"})").status, 200);
    // The exact text also proves that the lifted ban is gone from the file. The 0 stands where the
    // request gave no minutes.
    EXPECT_EQ(FileText(server_.Folder() / "ban.txt"), "10.9.0.0/16 0 range\n");

    EXPECT_EQ(Admin("kick", R"({"slot":0})").status, 200);
    EXPECT_TRUE(player->WaitClosed());
    EXPECT_TRUE(server_.WaitForLine("Kick #0 by http"));
    // The kick emptied slot 0, so the same request now finds nobody.
    EXPECT_EQ(Admin("kick", R"({"slot":0})").status, 404);

    reply = Admin("close", "{}");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(json::parse(reply.body)["open"], false);
    EXPECT_EQ(Status()["open"], false);
    // An empty body is accepted here, while close was sent an empty object. The HTTP side keeps
    // answering although the game port is closed.
    EXPECT_EQ(Admin("open", "").status, 200);
    EXPECT_EQ(Status()["open"], true);
}

TEST_F(HttpTest, BadAdminBodiesAre400AndUnknownActions404) {
    auto player = LoggedInClient(port_, "player");
    // Covers bodies that are not JSON objects, wrong types, negative and fractional numbers, a
    // slot and an address together, and a prefix length above 32. The last text is valid JSON but
    // holds an emoji that CP932 cannot express, so it cannot be sent to the clients.
    for (const auto& [action, body] : std::vector<std::pair<std::string, std::string>>{
             {"kick", "not json"},
             {"kick", "[1]"},
             {"kick", R"({"slot":"0"})"},
             {"kick", R"({"slot":-1})"},
             {"kick", "{}"},
             {"mute", R"({"slot":0,"minutes":-5})"},
             {"mute", R"({"slot":0,"minutes":1.5})"},
             {"ban", R"({"slot":0,"address":"127.0.0.1"})"},
             {"ban", R"({"address":"127.0.0.1/33"})"},
             {"ban", R"({"address":"127.0.0.1","reason":7})"},
             {"unban", R"({"address":12})"},
             {"announce", R"({"text":""})"},
             {"announce", R"({"text":"\ud83d\ude00"})"},
         }) {
        EXPECT_EQ(Admin(action, body).status, 400) << action << " " << body;
    }
    EXPECT_EQ(Admin("reboot", "{}").status, 404);
    // Slot 119 exists but is empty and 500 lies beyond the last slot; both are well-formed
    // requests without a target, unlike the -1 above.
    EXPECT_EQ(Admin("kick", R"({"slot":119})").status, 404);
    EXPECT_EQ(Admin("kick", R"({"slot":500})").status, 404);
    EXPECT_FALSE(player->WaitClosed(0ms));
    EXPECT_FALSE(std::filesystem::exists(server_.Folder() / "ban.txt"));
}

// Builds a body without a Content-Length, so the receiver learns its size only while reading. The
// length is rounded up to whole chunks: 5000 bytes become one chunk of 16384, announced as "4000"
// in hexadecimal, and 1 << 20 bytes become 64 chunks. The chunk of size 0 ends the body.
std::string ChunkedPost(const std::string& path, size_t bytes) {
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + kBearer +
                          "\r\nTransfer-Encoding: chunked\r\n\r\n";
    constexpr size_t kChunk = 16384;
    for (size_t sent = 0; sent < bytes; sent += kChunk) {
        char size[16];
        std::snprintf(size, sizeof(size), "%zx\r\n", kChunk);
        request += size + std::string(kChunk, 'a') + "\r\n";
    }
    return request + "0\r\n\r\n";
}

TEST_F(HttpTest, GarbageUnknownPathsAndHugeBodiesGet4xxWhileTheGameGoesOn) {
    auto player = LoggedInClient(port_, "player");
    // A client that opens a request and never finishes it holds one HTTP thread, never the game.
    TestClient stalled(httpPort_, {.neverRead = true});
    stalled.SendRaw("GET /sta");

    const std::string megabyte(1 << 20, 'x');
    for (const std::string& request :
         {std::string("\x01\x02garbage\r\n\r\n"), HttpGet("/nothing"), HttpGet("/admin/kick"),
          std::string("GET /status HTTP/9.9 extra\r\n\r\n"), HttpPost("/admin/kick", megabyte, kBearer),
          HttpPost("/status", "{}"), ChunkedPost("/admin/kick", 1 << 20), ChunkedPost("/admin/kick", 5000)}) {
        const auto reply = HttpExchange(httpPort_, request);
        ASSERT_TRUE(reply) << request.substr(0, 40);
        // The faults differ and so may their codes; what counts is that the client is blamed and
        // not the server.
        EXPECT_GE(reply->status, 400) << request.substr(0, 40);
        EXPECT_LT(reply->status, 500) << request.substr(0, 40);
        // A round trip after every bad request shows that the game still serves its player.
        UntilEcho(*player, "round trip");
    }
    // Answered while the stalled request is still open; that connection is on the HTTP port and
    // does not count as a player.
    EXPECT_EQ(Status()["players"], 1);
}

class HttpWithoutTokenTest : public HttpTest {
protected:
    HttpWithoutTokenTest() : HttpTest("AdminToken=too-short\n") {}
};

// With the token rejected as too short, the admin paths answer 404 and not 401, even to a caller
// who presents that very token. The status page does not depend on it.
TEST_F(HttpWithoutTokenTest, AShortTokenTurnsTheAdminCallsOff) {
    auto player = LoggedInClient(port_, "player");
    EXPECT_EQ(Admin("kick", R"({"slot":0})", "Bearer too-short").status, 404);
    EXPECT_EQ(Admin("kick", R"({"slot":0})", "").status, 404);
    EXPECT_FALSE(player->WaitClosed(0ms));
    EXPECT_EQ(Exchange(HttpGet("/status")).status, 200);
}

}  // namespace
}  // namespace skarn::test
