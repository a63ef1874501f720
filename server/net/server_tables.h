#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "common/protocol/stream_framer.h"
#include "server/admin/ban_list.h"
#include "server/admin/mute_list.h"
#include "server/metrics/server_counters.h"
#include "server/net/client_comm.h"
#include "server/net/my_sock.h"
#include "server/settings/server_settings.h"

namespace skarn::server {

class CServerDialog;
class CServerLog;
class CLobby;
class CChannel;

// The server's state: the connection slots, the lobby and the channels, and the service that the
// operator opens and closes. Open, Close and the operator's commands run on the console thread.
class ServerTables {
public:
    ServerTables(CServerDialog& dialog, CServerLog& log, ServerSettings settings, uint16_t port);
    ~ServerTables();
    ServerTables(const ServerTables&) = delete;
    ServerTables& operator=(const ServerTables&) = delete;

    void Open();
    void Close();
    bool IsOpen() const { return open_; }
    // The bound port once the listening thread listens, else 0.
    uint16_t ListeningPort() const { return listeningPort_.load(std::memory_order_acquire); }

    void Kick(int slot);
    // The object of a slot, or nullptr; objects live until Close.
    CClientComm* Connection(int slot) const;

    CServerDialog& Dialog() { return dialog_; }
    CServerLog& Log() { return log_; }
    // The settings in force; a reload swaps them while others still read the ones they took.
    std::shared_ptr<const ServerSettings> Settings() const;
    void ReplaceSettings(ServerSettings settings);
    ServerCounters& Counters() { return counters_; }
    BanList& Bans() { return bans_; }
    MuteList& Mutes() { return mutes_; }
    // Runs the reader under the open lock, so that no Open or Close runs meanwhile and the
    // connection objects stay; for threads other than the console's and the connections'.
    template <typename Reader>
    void WithOpenLock(Reader reader) {
        std::lock_guard lock(openLock_);
        reader(open_);
    }

    // Exists while the service is open.
    CLobby& Lobby() { return *lobby_; }
    // The server-wide lock around creating, deleting and entering channels and reading the
    // channel table; it is taken before the lobby or a channel lock, never after.
    CCriticalSection& TableLock() { return tableLock_; }
    // Channel at an index 0..5, or nullptr; read under the table lock or by a participant.
    CChannel* Channel(int index) const { return channels_[index].get(); }
    std::unique_ptr<CChannel>& ChannelPlace(int index) { return channels_[index]; }

    // A command reply: into the log file unchanged, then as a server chat line to the client, or
    // into the log view for the operator (nullptr).
    void Reply(CClientComm* to, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A reply whose text holds client bytes: `logged` (escaped) goes to the log file and the log view,
    // `sent` to the client.
    void ReplyLoggedAs(CClientComm* to, const std::string& sent, const std::string& logged);
    // A reply that only goes to the client.
    void ReplySentOnly(CClientComm* to, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    void ListenLoop();
    void AcceptOne();
    // Open connections from the address, besides the slot's own.
    int OpenConnectionsFrom(uint32_t address, int exceptSlot) const;
    void RunConnection(CClientComm& connection);
    // Serves the connection until it ends; the reason to log, nullptr for none.
    const char* Serve(CClientComm& connection);
    // Receives and handles one block; the reason to end, or nullptr.
    const char* ReceiveBlock(CClientComm& connection, protocol::StreamFramer& framer);
    void HandleLogin(CClientComm& connection, protocol::StreamFramer& framer,
                     const protocol::FramedMessage& message, const char*& endReason);
    // logged: what goes to the log file, or nullptr for nothing.
    void Deliver(CClientComm* to, const std::string& text, const std::string* logged);

    CServerDialog& dialog_;
    CServerLog& log_;
    mutable std::mutex settingsLock_;
    std::shared_ptr<const ServerSettings> settings_;
    const uint16_t port_;

    std::mutex openLock_;
    bool open_ = false;
    CListenSocket listener_;
    std::thread listenThread_;
    std::atomic<uint16_t> listeningPort_{0};

    std::array<std::unique_ptr<CClientComm>, CClientComm::kSlots> owned_;
    std::array<std::atomic<CClientComm*>, CClientComm::kSlots> connections_{};
    std::unique_ptr<CLobby> lobby_;
    CCriticalSection tableLock_;
    std::array<std::unique_ptr<CChannel>, protocol::kChannels> channels_;
    ServerCounters counters_;
    BanList bans_;
    MuteList mutes_;
};

}  // namespace skarn::server
