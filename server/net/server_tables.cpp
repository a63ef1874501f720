/*
 * Runs the service with one listening thread and one thread for each accepted connection.
 * AcceptOne finds a free slot, applies the bans and the per-address limit, and starts
 * RunConnection, which serves the connection and then tears it down. Serve alternates between
 * waiting and ReceiveBlock, whose framer hands messages to HandleLogin or to the dispatcher. The
 * listening thread fills the slots while the service is open; Close empties them after joining
 * every thread. Command replies from the operator and from clients meet in Deliver.
 */
#include "server/net/server_tables.h"

#include <cstdarg>

#include "common/protocol/stream_framer.h"
#include "common/text/text.h"
#include "server/admin/admission.h"
#include "server/console/server_dialog.h"
#include "server/lobby/channel.h"
#include "server/lobby/lobby.h"
#include "server/log/server_log.h"
#include "server/net/admission.h"
#include "server/net/dispatch.h"
#include "server/net/login.h"

namespace skarn::server {
namespace {

// An idle accept loop looks at the stop request again after at most this 0.1 s, which bounds how
// long Close waits for it.
constexpr int kAcceptWaitMicroseconds = 100000;
constexpr auto kReceiveWait = std::chrono::milliseconds(300);
// The silent waits a connection survives; the next one ends it.
constexpr int kMaxSilentWaits = 20;
// The peer closed or reset the connection: it ends without a reason line.
constexpr char kPeerEnded[] = "";

}  // namespace

ServerTables::ServerTables(CServerDialog& dialog, CServerLog& log, ServerSettings settings, uint16_t port)
    : dialog_(dialog),
      log_(log),
      settings_(std::make_shared<const ServerSettings>(std::move(settings))),
      port_(port) {}

ServerTables::~ServerTables() {
    Close();
}

std::shared_ptr<const ServerSettings> ServerTables::Settings() const {
    std::lock_guard lock(settingsLock_);
    return settings_;
}

// The new object is built before the lock is taken, so readers never wait for the allocation.
// Those who took the old pointer keep a complete, unchanged set.
void ServerTables::ReplaceSettings(ServerSettings settings) {
    auto replacement = std::make_shared<const ServerSettings>(std::move(settings));
    std::lock_guard lock(settingsLock_);
    settings_ = std::move(replacement);
}

// Does nothing when already open. The lobby must exist and the stop request must be cleared before
// the thread starts: a request left from an earlier Close would end the loop at once.
void ServerTables::Open() {
    std::lock_guard lock(openLock_);
    if (open_) {
        return;
    }
    open_ = true;
    lobby_ = std::make_unique<CLobby>();
    listener_.SetStop(false);
    listenThread_ = std::thread([this] { ListenLoop(); });
    dialog_.SetOpenButtonText(CServerDialog::kCloseText);
}

// Does nothing when already closed. The open lock is held while the threads are joined, so a
// connection thread that takes it would deadlock with Close.
void ServerTables::Close() {
    std::lock_guard lock(openLock_);
    if (!open_) {
        return;
    }
    listener_.SetStop(true);
    // The listening thread goes first, so no new connection can start in a slot that the loops
    // below have already passed.
    listenThread_.join();
    // Every thread ends before any object goes, so none can reach a freed one.
    for (auto& connection : owned_) {
        if (connection) {
            connection->Kick();
        }
    }
    // A second pass, so that all connections wind down together instead of one after another.
    for (auto& connection : owned_) {
        if (connection) {
            connection->JoinThread();
        }
    }
    {
        std::lock_guard tableLock(tableLock_);
        for (auto& channel : channels_) {
            channel.reset();
        }
    }
    for (int slot = 0; slot < CClientComm::kSlots; ++slot) {
        // The published pointer is cleared before the object is freed, so later Connection() calls
        // get nullptr. A pointer taken earlier dangles after this, which is why other threads read
        // under the open lock.
        connections_[slot].store(nullptr, std::memory_order_release);
        owned_[slot].reset();
    }
    lobby_.reset();
    listener_.Close();
    listeningPort_.store(0, std::memory_order_release);
    log_.Log("Socket Close");
    open_ = false;
    dialog_.SetOpenButtonText(CServerDialog::kOpenText);
}

void ServerTables::Kick(int slot) {
    if (CClientComm* connection = Connection(slot)) {
        ServerCounters::Add(counters_.kicks);
        connection->Kick();
    }
}

CClientComm* ServerTables::Connection(int slot) const {
    if (slot < 0 || slot >= CClientComm::kSlots) {
        return nullptr;
    }
    return connections_[slot].load(std::memory_order_acquire);
}

// The body of the listening thread. After a bind error it returns, but the service still counts as
// open with ListeningPort() at 0, and Close joins the thread as usual.
void ServerTables::ListenLoop() {
    listener_.Create();
    log_.Log("Socket Open");
    if (listener_.Bind(port_) < 0) {
        log_.Log("Socket bind error");
        return;
    }
    listener_.Listen();
    // Asked from the socket and not taken from port_, because binding to port 0 lets the system
    // choose the number.
    const uint16_t port = listener_.LocalPort();
    log_.Log("Listen start  PORT:%d", port);
    listeningPort_.store(port, std::memory_order_release);
    while (!listener_.StopRequested()) {
        if (listener_.WaitReadable(kAcceptWaitMicroseconds)) {
            AcceptOne();
        }
    }
}

// Runs on the listening thread only. One settings snapshot serves the whole call, so a reload in
// between cannot mix old and new limits.
void ServerTables::AcceptOne() {
    const auto settings = Settings();
    int slot = 0;
    // Takes the lowest slot that was never used or whose connection has ended.
    while (slot < CClientComm::kSlots && owned_[slot] && !owned_[slot]->Idle()) {
        ++slot;
    }
    if (slot == CClientComm::kSlots) {
        // Every slot is busy: take the connection off the queue and close it at once.
        ServerCounters::Add(counters_.refusedFull);
        // Left in the queue, the connection would keep the listener readable and the accept loop
        // would spin.
        CMySock refused;
        refused.Accept(listener_);
        return;
    }
    if (!owned_[slot]) {
        owned_[slot] = std::make_unique<CClientComm>(slot, settings->sendLimits, counters_);
        connections_[slot].store(owned_[slot].get(), std::memory_order_release);
    }
    CClientComm& connection = *owned_[slot];
    // The slot's last thread may still be writing its closing log line after MarkIdle. It must be
    // over before the object is reset for someone else.
    connection.JoinThread();
    // The object outlives its connections, so the limits are handed over again in case a reload
    // changed them.
    connection.Reset(settings->sendLimits);
    if (!connection.Accept(listener_)) {
        return;
    }
    const uint32_t address = connection.PeerAddress();
    // Bans come first: they hold for trusted addresses too.
    if (RefuseBanned(*this, address)) {
        connection.Close();
        return;
    }
    if (!WithinAddressLimit(address, OpenConnectionsFrom(address, slot), settings->maxConnectionsPerAddress,
                            settings->trustedAddresses)) {
        ServerCounters::Add(counters_.refusedPerAddress);
        log_.Log("Refused %s: too many connections", connection.PeerAddressText().c_str());
        // The slot stays idle: its thread never started.
        connection.Close();
        return;
    }
    // Set before the thread starts, because that thread clears it at its end. The other way round,
    // a very short connection could be left marked active.
    connection.SetActive(true);
    connection.StartThread([this](CClientComm& started) { RunConnection(started); });
}

// Needs no lock: it is called on the listening thread, the only one that fills slots, and Close
// empties them after that thread has ended.
int ServerTables::OpenConnectionsFrom(uint32_t address, int exceptSlot) const {
    int open = 0;
    for (int slot = 0; slot < CClientComm::kSlots; ++slot) {
        if (slot != exceptSlot && owned_[slot] && !owned_[slot]->Idle() &&
            owned_[slot]->PeerAddress() == address) {
            ++open;
        }
    }
    return open;
}

// The body of a connection's thread. Teardown runs here whatever ended the connection, and the
// slot becomes idle only after the socket is closed.
void ServerTables::RunConnection(CClientComm& connection) {
    const int slot = connection.Slot();
    log_.Log("#%d Connected by %s", slot, connection.PeerAddressText().c_str());
    const char* endReason = Serve(connection);
    // kPeerEnded is recognised by its address, not its text. It has to differ from nullptr, which
    // tells Serve to go on.
    if (endReason != nullptr && endReason != kPeerEnded) {
        log_.Log("#%d %s", slot, endReason);
    }
    try {
        // An exception that left the thread function would end the whole process; caught here, it
        // still lets the slot be freed.
        OnConnectionEnd(*this, connection);
    } catch (...) {
        log_.Log("#%d Caught exception", slot);
    }
    dialog_.SetUserLine(slot, "");
    connection.Units().ClearAll();
    // Lets last words such as a refused login's result leave before the close. An overflowed queue
    // is skipped, since its peer was not keeping up.
    if (!connection.SendOverflowed()) {
        connection.FlushQueued();
    }
    connection.Close();
    connection.SetActive(false);
    connection.MarkIdle();
    // Last, so that the slot is free for the next connection once the line is there.
    log_.Log("#%d Close", slot);
}

// Each pass waits, then checks for the end, the login deadline and silence, in that order, before
// it receives. A nullptr result means the connection ended with nothing to log.
const char* ServerTables::Serve(CClientComm& connection) {
    using Clock = std::chrono::steady_clock;
    // Read once, so a reload changes the deadline for later connections only.
    const int loginTimeoutSeconds = Settings()->loginTimeoutSeconds;
    const bool loginDeadline = loginTimeoutSeconds > 0;
    const Clock::time_point loginBy = Clock::now() + std::chrono::seconds(loginTimeoutSeconds);
    const char* endReason = nullptr;
    try {
        protocol::StreamFramer framer(protocol::Direction::kToServer, true);
        int silentWaits = 0;
        while (endReason == nullptr) {
            const bool awaitingLogin = loginDeadline && connection.channel == CClientComm::kNotLoggedIn;
            // The wait is cut to what is left before the deadline: with 10 s allowed and 9.9 s
            // gone, it lasts 100 ms instead of 300.
            const auto wait = awaitingLogin ? std::min<Clock::duration>(kReceiveWait, loginBy - Clock::now())
                                            : kReceiveWait;
            // Rounding up turns a remaining 0.4 ms into a 1 ms wait; rounded down to zero, the
            // loop would spin until the deadline. A deadline already passed gives zero, not a
            // negative wait.
            const auto outcome = connection.Wait(
                std::chrono::ceil<std::chrono::milliseconds>(std::max(wait, Clock::duration{})));
            if (outcome == CClientComm::WaitOutcome::kEnd) {
                if (connection.SendOverflowed()) {
                    ServerCounters::Add(counters_.sendOverflow);
                    endReason = "Send overflow";
                }
                break;
            }
            // Checked even when bytes have arrived, so a peer that trickles data without
            // completing a login cannot stretch the deadline.
            if (awaitingLogin && connection.channel == CClientComm::kNotLoggedIn && Clock::now() >= loginBy) {
                ServerCounters::Add(counters_.loginTimeout);
                endReason = "Login timeout";
                break;
            }
            if (outcome == CClientComm::WaitOutcome::kQuiet) {
                // Twenty quiet waits in a row are each answered with a keep-alive and the 21st
                // ends the connection, about 6.3 s when each lasts the full 300 ms.
                if (++silentWaits > kMaxSilentWaits) {
                    endReason = "Signal timeout";
                    break;
                }
                connection.SendMessage(protocol::KeepAlive{});
                continue;
            }
            silentWaits = 0;
            endReason = ReceiveBlock(connection, framer);
        }
    } catch (...) {
        endReason = "Caught exception";
    }
    return endReason;
}

// One receive may complete several messages or none; the framer keeps its state between calls, so
// the same one must serve the whole connection.
const char* ServerTables::ReceiveBlock(CClientComm& connection, protocol::StreamFramer& framer) {
    uint8_t block[protocol::kServerReceiveSize];
    const int received = connection.Receive(block, sizeof(block));
    if (received <= 0) {
        return kPeerEnded;
    }
    ServerCounters::Add(counters_.bytesReceived, static_cast<uint64_t>(received));
    const char* endReason = nullptr;
    framer.Feed({block, static_cast<size_t>(received)}, [&](const protocol::FramedMessage& message) {
        // Once a login is refused, further messages of the same block are ignored.
        if (endReason != nullptr) {
            return;
        }
        ServerCounters::Add(counters_.messagesReceived[message.bytes[0]]);
        if (!message.loginRecord) {
            DispatchMessage(*this, connection, message.bytes);
            return;
        }
        HandleLogin(connection, framer, message, endReason);
    });
    return endReason;
}

// Sends the result in every case, then either ends the connection through endReason or completes
// the login. A login that does not decode is answered and counted as a version difference.
void ServerTables::HandleLogin(CClientComm& connection, protocol::StreamFramer& framer,
                               const protocol::FramedMessage& message, const char*& endReason) {
    const int slot = connection.Slot();
    const auto login = protocol::Decode<protocol::Login>(message.bytes);
    const uint8_t result = login ? LoginResultFor(slot, *login) : protocol::login_result::kVersionDiffers;
    connection.SendMessage(protocol::LoginResult{.result = result});
    switch (result) {
        case protocol::login_result::kAccepted:
            ServerCounters::Add(counters_.loginsOk);
            break;
        case protocol::login_result::kServerFull:
            ServerCounters::Add(counters_.loginsFull);
            break;
        default:
            ServerCounters::Add(counters_.loginsVersion);
            break;
    }
    if (result != protocol::login_result::kAccepted) {
        endReason = "Login Error";
        return;
    }
    connection.SetName(CText::Cut(login->name, protocol::kMaxNameBytes));
    log_.Log("#%d Login (Name = %s)", slot, EscapeControlBytes(connection.Name()).c_str());
    // Switched inside the Feed callback, so the framer knows of the login before it goes on with
    // the rest of the block.
    framer.SetLoggedIn(true);
    OnLoginAccepted(*this, connection);
}

void ServerTables::Reply(CClientComm* to, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = FormatText(format, arguments);
    va_end(arguments);
    Deliver(to, text, &text);
}

// The operator gets the escaped text as well, because the log view shows it.
void ServerTables::ReplyLoggedAs(CClientComm* to, const std::string& sent, const std::string& logged) {
    Deliver(to, to == nullptr ? logged : sent, &logged);
}

void ServerTables::ReplySentOnly(CClientComm* to, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = FormatText(format, arguments);
    va_end(arguments);
    Deliver(to, text, nullptr);
}

// The log file is written first, whoever the reply is for. With a null target and no logged text,
// the reply appears in the log view alone.
void ServerTables::Deliver(CClientComm* to, const std::string& text, const std::string* logged) {
    if (logged != nullptr) {
        log_.WriteFile(*logged);
    }
    if (to == nullptr) {
        dialog_.AppendLog(text);
        return;
    }
    to->SendMessage(protocol::ChatLine{.sender = static_cast<uint8_t>(to->position.load()),
                                       .kind = protocol::kChatLineServerMessage,
                                       .name = {},
                                       .text = text});
}

}  // namespace skarn::server
