/*
 * Checks the bearer token and carries out admin actions sent as JSON. RunAdminRequest turns away
 * unknown names and bodies that are not objects, handles open and close itself, and runs the other
 * actions through RunAction under the open lock. Their fields are read through a Body, which
 * remembers whether one was bad, so that several can be read before a single check. The
 * AdminStatus of an action becomes the HTTP answer in FromStatus.
 */
#include "server/http/admin_requests.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

#include "common/text/encoding.h"
#include "common/text/text.h"
#include "server/admin/admin_actions.h"
#include "server/console/operator_actions.h"
#include "server/log/server_log.h"
#include "server/net/server_tables.h"

namespace skarn::server {
namespace {

using nlohmann::json;

constexpr char kBearerPrefix[] = "Bearer ";

HttpAnswer Error(int status, const std::string& message) {
    return {status, json{{"error", message}}.dump()};
}

// Adds ok to whatever fields the caller gives. The replace handler keeps dump from throwing on
// bytes that are not valid UTF-8.
HttpAnswer Done(json result = json::object()) {
    result["ok"] = true;
    return {200, result.dump(-1, ' ', false, json::error_handler_t::replace)};
}

HttpAnswer FromStatus(AdminStatus status) {
    switch (status) {
        case AdminStatus::kDone:
            return Done();
        case AdminStatus::kNotSaved:
            // Still a 200 with ok set; only the saved field tells the caller of the difference.
            return Done({{"saved", false}});
        case AdminStatus::kNoConnection:
        case AdminStatus::kOwnConnection:
        case AdminStatus::kNotFound:
        case AdminStatus::kNotMuted:
            break;
    }
    return Error(404, StatusText(status));
}

// A request body whose fields are read with their types checked; a missing or mistyped field
// makes the request a bad one.
class Body {
public:
    explicit Body(const json& fields) : fields_(fields) {}

    bool Has(const char* name) const { return fields_.contains(name); }
    std::optional<int> Integer(const char* name, int lowest, bool required) {
        if (!Has(name)) {
            // An absent optional number reads as 0 and leaves the body good, so callers can use
            // the value without a case of their own.
            return required ? Bad() : std::optional(0);
        }
        // On a const json, operator[] requires the key to exist, hence the Has check first.
        const json& value = fields_[name];
        // The range is checked in 64 bits before narrowing: 3000000000 is refused rather than
        // wrapped to a negative int. A number written as 5.0 is a float in JSON and is refused as
        // well.
        if (!value.is_number_integer() || value.get<int64_t>() < lowest ||
            value.get<int64_t>() > std::numeric_limits<int>::max()) {
            return Bad();
        }
        return value.get<int>();
    }
    // A UTF-8 text as Shift-JIS; a text that Shift-JIS cannot hold is refused, never sent garbled.
    std::optional<std::string> Text(const char* name, bool required) {
        if (!Has(name)) {
            // A missing required text comes back empty without marking the body bad, so callers
            // test the returned value and not just Ok.
            return required ? std::nullopt : std::optional<std::string>("");
        }
        const json& value = fields_[name];
        auto cp932 = value.is_string() ? text::Utf8ToCp932(value.get<std::string>()) : std::nullopt;
        if (!cp932) {
            bad_ = true;
        }
        return cp932;
    }
    bool Ok() const { return !bad_; }

private:
    std::optional<int> Bad() {
        bad_ = true;
        return std::nullopt;
    }

    // Held by reference: the parsed JSON must outlive the reader, as it does in RunAdminRequest.
    const json& fields_;
    bool bad_ = false;
};

HttpAnswer Ban(ServerTables& tables, Body& body) {
    const auto minutes = body.Integer("minutes", 0, false);
    const auto reason = body.Text("reason", false);
    // The two are equal when both fields are present or both are absent, and either case is
    // refused.
    if (body.Has("slot") == body.Has("address")) {
        return Error(400, "give either slot or address");
    }
    if (body.Has("slot")) {
        const auto slot = body.Integer("slot", 0, true);
        // Ok also covers the minutes and reason read above, so all three hold a value after this
        // check.
        if (!body.Ok()) {
            return Error(400, "bad slot, minutes or reason");
        }
        return FromStatus(BanConnection(tables, nullptr, kHttpActor, *slot, *minutes, *reason));
    }
    const auto address = body.Text("address", true);
    const auto range = address ? AddressRange::Parse(*address) : std::nullopt;
    if (!body.Ok() || !range) {
        return Error(400, "bad address, minutes or reason");
    }
    return FromStatus(BanRange(tables, kHttpActor, *range, *minutes, *reason));
}

HttpAnswer RunAction(ServerTables& tables, std::string_view action, Body& body) {
    if (action == "ban") {
        return Ban(tables, body);
    }
    if (action == "unban") {
        const auto address = body.Text("address", true);
        const auto range = address ? AddressRange::Parse(*address) : std::nullopt;
        return range ? FromStatus(Unban(tables, kHttpActor, *range)) : Error(400, "bad address");
    }
    if (action == "announce") {
        const auto text = body.Text("text", true);
        if (!text || text->empty()) {
            return Error(400, "text must be a non-empty string that Shift-JIS can hold");
        }
        const std::string_view cut = CText::Cut(*text, kMaxCommandLineBytes);
        // The length goes with the pointer because a string_view need not end in a NUL.
        tables.Log().Log("Announce by http: %.*s", static_cast<int>(cut.size()), cut.data());
        AnnounceToAll(tables, cut);
        return Done();
    }
    const auto slot = body.Integer("slot", 0, true);
    // Read for kick and unmute too, which do not use it, so mistyped minutes refuse those requests
    // as well.
    const auto minutes = body.Integer("minutes", 0, false);
    if (!body.Ok()) {
        return Error(400, "bad slot or minutes");
    }
    if (action == "kick") {
        const AdminStatus status = KickConnection(tables, *slot, nullptr);
        // The kick call is not given kHttpActor as the other slot actions are; the log line is
        // written here, and only for a kick that was done.
        if (status == AdminStatus::kDone) {
            tables.Log().Log("Kick #%d by http", *slot);
        }
        return FromStatus(status);
    }
    if (action == "mute") {
        return FromStatus(MuteConnection(tables, nullptr, kHttpActor, *slot, *minutes));
    }
    // Whatever is left is taken to be unmute. This relies on the list in IsSlotOrTextAction: a
    // name added there without a branch above would unmute the slot.
    return FromStatus(UnmuteConnection(tables, kHttpActor, *slot));
}

bool IsSlotOrTextAction(std::string_view action) {
    for (const char* known : {"kick", "ban", "unban", "mute", "unmute", "announce"}) {
        if (action == known) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool BearerMatches(std::string_view authorization, std::string_view token) {
    // An empty token matches nothing; without this test, a bare "Bearer " would equal it.
    if (!authorization.starts_with(kBearerPrefix) || token.empty()) {
        return false;
    }
    // sizeof counts the closing NUL, so 7 characters are skipped.
    const std::string_view given = authorization.substr(sizeof(kBearerPrefix) - 1);
    // Every byte of the token is looked at whatever the given text is, so the time tells nothing.
    unsigned difference = given.size() != token.size() ? 1 : 0;
    for (size_t i = 0; i < token.size(); ++i) {
        const char offered = i < given.size() ? given[i] : 0;
        // XOR gives 0 only for equal bytes, and OR keeps any earlier difference: "abc" against
        // "abd" leaves 7. Places past the end of a shorter text compare as 0.
        difference |= static_cast<unsigned char>(offered ^ token[i]);
    }
    return difference == 0;
}

HttpAnswer RunAdminRequest(ServerTables& tables, std::string_view action, std::string_view body) {
    const bool openOrClose = action == "open" || action == "close";
    if (!openOrClose && !IsSlotOrTextAction(action)) {
        return Error(404, "no such action");
    }
    // An empty body counts as {}, so open and close can be sent without one. The false makes parse
    // return a discarded value instead of throwing.
    const json fields = body.empty() ? json::object() : json::parse(body, nullptr, false);
    if (fields.is_discarded() || !fields.is_object()) {
        return Error(400, "the body must be a JSON object");
    }
    if (openOrClose) {
        tables.Log().Log("%s by http", action == "open" ? "Open" : "Close");
        action == "open" ? tables.Open() : tables.Close();
        bool open = false;
        // The state is read back under the lock rather than assumed from the action's name.
        tables.WithOpenLock([&](bool isOpen) { open = isOpen; });
        return Done({{"open", open}});
    }
    Body reader(fields);
    HttpAnswer answer;
    // The open lock keeps the connection objects while the action reads them.
    tables.WithOpenLock([&](bool) { answer = RunAction(tables, action, reader); });
    return answer;
}

}  // namespace skarn::server
