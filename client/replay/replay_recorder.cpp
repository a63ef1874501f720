/*
 * Follows the client's traffic and writes battles to replay files. OnSent remembers the entry
 * choices and created channels' options, because the server's acceptance, which makes OnReceived
 * call Start, lacks them. While the writer is open, Add stamps messages with the time since the
 * start, until Stop closes the file. The public methods take lock_, and Start, Add and Stop expect
 * it to be held. The mutex is not recursive, so a private method must not call a public one.
 */
#include "client/replay/replay_recorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/protocol/messages.h"
#include "common/time/millisecond_clock.h"

namespace skarn::client {

namespace replay {

namespace {

namespace protocol = skarn::protocol;

// Two battles may start within one second on the same channel; the later one gets "_2" and so on.
constexpr int kMaxSameNameFiles = 99;

// Opcodes listed here are kept out of the records by OnSent; a new message that carries a password
// has to be added.
bool CarriesPassword(uint8_t opcode) {
    return opcode == protocol::CreateChannel::kOpcode || opcode == protocol::EnterChannel::kOpcode;
}

}  // namespace

// The channel index is written one higher, as players see it: channel 0 ends in "_CH1.skr".
std::string FileName(std::time_t when, int channel) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%y%m%d_%H%M%S", &local);
    return std::string(stamp) + "_CH" + std::to_string(channel + 1) + kReplayExtension;
}

Recorder::Recorder(std::string folder, std::string configFile, uint64_t cap)
    : folder_(std::move(folder)), configFile_(std::move(configFile)), writer_(cap) {
    // Marks the channels this client has not created, so Start does not write made-up options for
    // them.
    createdOptions_.fill(kOptionsUnknown);
}

Recorder::~Recorder() {
    std::lock_guard guard(lock_);
    Stop();
}

bool Recorder::Recording() const {
    std::lock_guard guard(lock_);
    return writer_.IsOpen();
}

uint32_t Recorder::StartClock() const {
    std::lock_guard guard(lock_);
    return startClock_;
}

Recorder& ProgramRecorder() {
    // Built on the first call and destroyed at normal program exit, where the destructor closes a
    // recording still open.
    static Recorder recorder;
    return recorder;
}

std::string Recorder::LastPath() const {
    std::lock_guard guard(lock_);
    return lastPath_;
}

void Recorder::OnReceived(const uint8_t* message, size_t length) {
    if (length == 0) {
        return;
    }
    std::lock_guard guard(lock_);
    if (message[0] == protocol::EnterAccepted::kOpcode) {
        // The acceptance is not added as a record; Start puts its contents into the header.
        Start(message, length);
        return;
    }
    if (!writer_.IsOpen()) {
        return;
    }
    // Added before the departure check, so the own MemberLeft is still the last record of the
    // file. Another member's departure is recorded and the battle goes on.
    Add(Direction::kReceived, message, length);
    if (message[0] == protocol::MemberLeft::kOpcode) {
        const auto left = protocol::Decode<protocol::MemberLeft>(protocol::ByteSpan(message, length));
        if (left && left->index == localIndex_) {
            Stop();
        }
    }
}

void Recorder::OnSent(const uint8_t* message, size_t length) {
    if (length == 0) {
        return;
    }
    std::lock_guard guard(lock_);
    const protocol::ByteSpan bytes(message, length);
    // Runs whether or not a file is open, since the entry is sent before the battle start that
    // needs it. A message that fails to decode leaves the earlier values in place.
    if (message[0] == protocol::EnterChannel::kOpcode) {
        if (const auto entry = protocol::Decode<protocol::EnterChannel>(bytes)) {
            enteredChannel_ = entry->channel;
            build_ = {entry->team, entry->atk, entry->def, entry->spd, entry->weapon1, entry->weapon2};
        }
    } else if (message[0] == protocol::CreateChannel::kOpcode) {
        if (const auto created = protocol::Decode<protocol::CreateChannel>(bytes);
            created && created->channel < protocol::kChannels) {
            createdOptions_[created->channel] = created->options;
        }
    }
    // Passwords stay out of the file.
    if (writer_.IsOpen() && !CarriesPassword(message[0])) {
        Add(Direction::kSent, message, length);
    }
}

void Recorder::OnConnectionClosed() {
    std::lock_guard guard(lock_);
    Stop();
}

void Recorder::OnIdle() {
    std::lock_guard guard(lock_);
    writer_.FlushIfDue(skarn::MillisecondClock());
}

void Recorder::Start(const uint8_t* message, size_t length) {
    // A new acceptance ends a recording still running, even if the new battle is then not
    // recorded.
    Stop();
    const auto accepted = protocol::Decode<protocol::EnterAccepted>(protocol::ByteSpan(message, length));
    // A participant index out of range would give a header that Parse refuses, so no file is
    // begun.
    if (!accepted || accepted->participant >= protocol::kParticipants ||
        ReadRecordSetting(configFile_) == 0) {
        return;
    }
    Header header;
    header.clientVersion = protocol::kProgramVersion;
    header.startTime = static_cast<int64_t>(std::time(nullptr));
    header.channel = enteredChannel_;
    header.channelName = accepted->channelName;
    for (int team = 0; team < kTeams; ++team) {
        header.teamNames[team] = accepted->teams[team];
    }
    header.localIndex = accepted->participant;
    header.build = build_;
    header.maxEn = accepted->maxEn;
    header.weaponSettings = accepted->weaponSettings;
    header.options =
        enteredChannel_ < protocol::kChannels ? createdOptions_[enteredChannel_] : kOptionsUnknown;

    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // Uses the header's own start time, so the file name and the header cannot differ by a second.
    const std::string base = FileName(static_cast<std::time_t>(header.startTime), header.channel);
    const std::string stem = base.substr(0, base.size() - std::string_view(kReplayExtension).size());
    // Read once, so the writer and startClock_ share the same zero point for record times.
    const uint32_t now = skarn::MillisecondClock();
    for (int n = 1; n <= kMaxSameNameFiles; ++n) {
        // The first try is the plain name, then the number goes before the extension: "_CH1.skr",
        // "_CH1_2.skr", up to "_CH1_99.skr".
        const std::string name = n == 1 ? base : stem + "_" + std::to_string(n) + kReplayExtension;
        const std::filesystem::path path = std::filesystem::path(folder_) / name;
        if (std::filesystem::exists(path, error)) {
            continue;
        }
        // The members change only when the file did open. After a failure no other name is tried,
        // the battle goes unrecorded and lastPath_ still names the earlier file.
        if (writer_.Open(path.string(), header, now)) {
            startClock_ = now;
            localIndex_ = accepted->participant;
            lastPath_ = path.string();
        }
        return;
    }
    std::fprintf(stderr, "replay: no free file name for %s in %s\n", base.c_str(), folder_.c_str());
}

void Recorder::Add(Direction direction, const uint8_t* message, size_t length) {
    const uint32_t now = skarn::MillisecondClock();
    // Unsigned subtraction stays right when the 32-bit clock wraps: a start of 0xFFFFFFFB and a
    // now of 5 give 10.
    writer_.Append({now - startClock_, direction, Bytes(message, message + length)}, now);
}

// Also runs with no file open, as from Start or the destructor. The index -1 matches no
// participant; lastPath_ is kept so that LastPath can still name the finished file.
void Recorder::Stop() {
    writer_.Close();
    localIndex_ = -1;
}

}  // namespace replay

}  // namespace skarn::client
