// Feeds fuzzed client traffic to the server's dispatch, the way a connection thread does, with the
// connection in each of its states: not logged in, in the lobby, or in a channel beside a second
// participant. Most messages are built whole (opcode, fuzzed body, trailer) so the fuzzer reaches the
// handlers quickly; raw blocks go through the framer unchanged. Every input starts from an empty
// lobby and no channels, so inputs do not depend on each other.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "common/math/cmath.h"
#include "common/protocol/messages.h"
#include "common/protocol/stream_framer.h"
#include "common/text/text.h"
#include "fuzz/built_messages.h"
#include "server/console/server_dialog.h"
#include "server/lobby/channel_service.h"
#include "server/log/server_log.h"
#include "server/net/dispatch.h"
#include "server/net/login.h"
#include "server/net/server_tables.h"

using skarn::server::CClientComm;
using skarn::server::CServerDialog;
using skarn::server::CServerLog;
using skarn::server::DispatchMessage;
using skarn::server::LoginResultFor;
using skarn::server::OnConnectionEnd;
using skarn::server::OnCreateChannel;
using skarn::server::OnDeleteChannel;
using skarn::server::OnEnterChannel;
using skarn::server::OnLoginAccepted;
using skarn::server::ServerSettings;
using skarn::server::ServerTables;

namespace {

using namespace skarn;

enum class Start : uint8_t { kNotLoggedIn, kLobby, kChannel };

// One server, opened once: its lobby is what the fake connections enter.
struct Server {
    Server() : log(dialog), tables(dialog, log, ServerSettings{.password = "fuzzpass"}, 0) {
        CMath::Init();
        tables.Open();
    }
    CServerDialog dialog;
    CServerLog log;
    ServerTables tables;
};

Server& TheServer() {
    static Server server;
    return server;
}

protocol::CreateChannel PeerChannel() {
    protocol::CreateChannel create;
    create.channel = 0;
    create.name = "fuzz";
    create.teams = {"A", "B", "*watch", ""};
    create.maxEn = 500;
    create.weaponSettings = {18, 10, 20, 5, 30, 10, 0, 0};
    create.options = protocol::kChannelHasBases;
    return create;
}

protocol::EnterChannel Entry(uint8_t team) {
    return protocol::EnterChannel{.channel = 0,
                                  .team = team,
                                  .atk = 40,
                                  .def = 30,
                                  .spd = 30,
                                  .weapon1 = protocol::weapon::kBeam,
                                  .weapon2 = protocol::weapon::kSupply};
}

void LogIn(ServerTables& tables, CClientComm& connection, const char* name) {
    connection.SetName(name);
    OnLoginAccepted(tables, connection);
}

// What the connection thread does with a login record: answer it and, when accepted, enter the lobby.
// False when the connection would end.
bool TakeLogin(ServerTables& tables, CClientComm& connection, protocol::StreamFramer& framer,
               protocol::ByteSpan bytes) {
    const auto login = protocol::Decode<protocol::Login>(bytes);
    const uint8_t result =
        login ? LoginResultFor(connection.Slot(), *login) : protocol::login_result::kVersionDiffers;
    connection.SendMessage(protocol::LoginResult{.result = result});
    if (result != protocol::login_result::kAccepted) {
        return false;
    }
    connection.SetName(CText::Cut(login->name, protocol::kMaxNameBytes));
    framer.SetLoggedIn(true);
    OnLoginAccepted(tables, connection);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ServerTables& tables = TheServer().tables;
    FuzzedDataProvider input(data, size);
    const auto start = static_cast<Start>(input.ConsumeIntegralInRange<uint8_t>(0, 2));

    CClientComm subject(0, {}, tables.Counters());
    CClientComm peer(1, {}, tables.Counters());
    CClientComm cleaner(2, {}, tables.Counters());
    protocol::StreamFramer framer(protocol::Direction::kToServer, true);
    if (start != Start::kNotLoggedIn) {
        LogIn(tables, subject, "subject");
        framer.SetLoggedIn(true);
    }
    if (start == Start::kChannel) {
        LogIn(tables, peer, "peer");
        OnCreateChannel(tables, peer, PeerChannel());
        OnEnterChannel(tables, subject, Entry(0));
        OnEnterChannel(tables, peer, Entry(1));
    }

    bool ended = false;
    const auto dispatch = [&](const protocol::FramedMessage& message) {
        if (ended) {
            return;
        }
        if (message.loginRecord) {
            ended = !TakeLogin(tables, subject, framer, message.bytes);
            return;
        }
        DispatchMessage(tables, subject, message.bytes);
    };
    while (!ended && input.remaining_bytes() > 0) {
        const std::vector<uint8_t> block =
            fuzz::NextBlock(input, protocol::Direction::kToServer, fuzz::kClientOpcodes);
        if (!block.empty()) {
            framer.Feed(block, dispatch);
        }
    }

    // The ends of both connections, then every channel goes, so the next input finds the server empty.
    OnConnectionEnd(tables, subject);
    OnConnectionEnd(tables, peer);
    cleaner.level = CClientComm::kLevelAdministrator;
    for (int channel = 0; channel < protocol::kChannels; ++channel) {
        OnDeleteChannel(tables, cleaner, channel);
        if (tables.Channel(channel) != nullptr) {
            std::abort();  // a channel that nobody is in must be deletable by an administrator
        }
    }
    return 0;
}
