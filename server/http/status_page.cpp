/*
 * Formats a snapshot for the two read-only pages: StatusJson as one JSON object, MetricsText as
 * metric lines put together by MetricsWriter. Gauges come mostly from the snapshot and counters
 * straight from ServerCounters, so the two can be moments apart. No locks are taken here, since
 * the snapshot is already a copy.
 */
#include "server/http/status_page.h"

#include <nlohmann/json.hpp>

#include "common/text/encoding.h"
#include "server/log/server_log.h"
#include "server/metrics/server_counters.h"
#include "server/net/client_comm.h"

namespace skarn::server {
namespace {

constexpr char kVersion[] = "0.357c";

std::string Utf8(const std::string& cp932) {
    return text::Cp932ToUtf8ForDisplay(cp932);
}

// Builds the text exposition: a HELP and TYPE block per metric, then its samples.
class MetricsWriter {
public:
    // Must come before the samples of the same name, since the format wants a metric's type ahead
    // of its values.
    void Declare(const char* name, const char* type, const char* help) {
        text_ += FormatString("# HELP %s %s\n# TYPE %s %s\n", name, help, name, type);
    }
    void Sample(const char* name, uint64_t value, const std::string& labels = "") {
        text_ += name;
        if (!labels.empty()) {
            // Labels arrive ready-made and are not escaped here, so callers must pass valid ones.
            // With result="ok" and a value of 5, the line reads skarn_logins_total{result="ok"} 5.
            text_ += "{" + labels + "}";
        }
        // The format requires a newline after each line, the last one included.
        text_ += " " + std::to_string(value) + "\n";
    }
    void One(const char* name, const char* type, const char* help, uint64_t value) {
        Declare(name, type, help);
        Sample(name, value);
    }
    // Moves the text out, so it belongs at the end of a writer's use.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// An opcode byte as a label value: the letter itself where it is a plain one, else hex.
std::string OpcodeLabel(int opcode) {
    // A quote or backslash would need escaping inside a label, and blanks or control bytes would
    // be hard to read, so these become hex: 65 gives A, 34 gives 0x22 and 10 gives 0x0a.
    if (opcode > ' ' && opcode < 0x7F && opcode != '"' && opcode != '\\') {
        return std::string(1, static_cast<char>(opcode));
    }
    return FormatString("0x%02x", opcode);
}

}  // namespace

// ordered_json keeps the keys in the order written here, where the plain json type would sort them
// by name.
std::string StatusJson(const ServerSnapshot& snapshot, int64_t uptimeSeconds) {
    using Json = nlohmann::ordered_json;
    Json channels = Json::array();
    for (const ServerSnapshot::Channel& channel : snapshot.channels) {
        Json teams = Json::array();
        for (const ServerSnapshot::Team& team : channel.teams) {
            // A braced list of pairs that each start with a string becomes a JSON object, not an
            // array.
            teams.push_back({{"name", Utf8(team.name)}, {"members", team.members}});
        }
        channels.push_back({{"index", channel.number},
                            {"name", Utf8(channel.name)},
                            {"locked", channel.locked},
                            {"password", channel.password},
                            {"teams", std::move(teams)}});
    }
    const Json status = {{"version", kVersion},
                         {"uptime_s", uptimeSeconds},
                         {"open", snapshot.open},
                         {"players", snapshot.players},
                         {"max_players", CClientComm::kLoginSlots},
                         {"lobby", snapshot.lobby},
                         {"channels", std::move(channels)}};
    // A name with bytes that are not valid UTF-8 gets replacement characters; the default handler
    // would throw and lose the whole page.
    return status.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string MetricsText(const ServerSnapshot& snapshot, const ServerCounters& counters,
                        int64_t uptimeSeconds) {
    using C = ServerCounters;
    MetricsWriter out;
    // These three read 0 while the server is closed, because TakeSnapshot then returns before
    // counting.
    out.One("skarn_connections", "gauge", "Occupied connection slots.", snapshot.connections);
    out.One("skarn_players", "gauge", "Logged-in players.", snapshot.players);
    out.One("skarn_lobby_members", "gauge", "Players in the lobby.", snapshot.lobby);

    out.Declare("skarn_channel_participants", "gauge", "Participants of each channel.");
    // Starts at zero so that a channel missing from the snapshot still gets a sample, and its
    // series does not come and go.
    std::array<int, protocol::kChannels> participants{};
    for (const ServerSnapshot::Channel& channel : snapshot.channels) {
        // Numbers run from 1, so channel 3 fills element 2. A number outside 1 to kChannels would
        // write past the array; CopyChannel derives it from the channel's index.
        participants[channel.number - 1] = channel.participants;
    }
    for (int index = 0; index < protocol::kChannels; ++index) {
        out.Sample("skarn_channel_participants", participants[index],
                   FormatString("channel=\"%d\"", index + 1));
    }

    out.Declare("skarn_logins_total", "counter", "Login attempts by result.");
    out.Sample("skarn_logins_total", C::Read(counters.loginsOk), "result=\"ok\"");
    out.Sample("skarn_logins_total", C::Read(counters.loginsFull), "result=\"full\"");
    out.Sample("skarn_logins_total", C::Read(counters.loginsVersion), "result=\"version\"");

    out.Declare("skarn_messages_received_total", "counter", "Messages received from clients by opcode.");
    for (int opcode = 0; opcode < static_cast<int>(counters.messagesReceived.size()); ++opcode) {
        // Opcodes that have not been received are left out, which keeps the page short; a series
        // first appears with its first message.
        if (const uint64_t received = C::Read(counters.messagesReceived[opcode])) {
            out.Sample("skarn_messages_received_total", received, "opcode=\"" + OpcodeLabel(opcode) + "\"");
        }
    }
    out.One("skarn_messages_relayed_total", "counter", "Relayed message copies, one per addressee.",
            C::Read(counters.messagesRelayed));
    out.One("skarn_bytes_sent_total", "counter", "Bytes sent to clients.", C::Read(counters.bytesSent));
    out.One("skarn_bytes_received_total", "counter", "Bytes received from clients.",
            C::Read(counters.bytesReceived));
    out.One("skarn_send_overflow_total", "counter",
            "Connections dropped because their send queue overflowed.", C::Read(counters.sendOverflow));
    out.One("skarn_login_timeout_total", "counter", "Connections closed for not logging in in time.",
            C::Read(counters.loginTimeout));

    // All samples of one metric must stand together under its declaration, so a further reason
    // belongs in this block.
    out.Declare("skarn_refused_total", "counter", "Connections and requests refused by reason.");
    out.Sample("skarn_refused_total", C::Read(counters.refusedBanned), "reason=\"banned\"");
    out.Sample("skarn_refused_total", C::Read(counters.refusedPerAddress), "reason=\"per_address\"");
    out.Sample("skarn_refused_total", C::Read(counters.refusedFull), "reason=\"full\"");
    out.Sample("skarn_refused_total", C::Read(counters.refusedInvalid), "reason=\"invalid\"");

    out.One("skarn_kicks_total", "counter", "Connections kicked by an operator.", C::Read(counters.kicks));
    // The cast expects an uptime that is not negative; the endpoint measures it with a steady
    // clock, which does not run backwards.
    out.One("skarn_uptime_seconds", "gauge", "Seconds since the server started.",
            static_cast<uint64_t>(uptimeSeconds));
    return out.Take();
}

}  // namespace skarn::server
