#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include "client/replay/replay_format.h"
#include "client/replay/replay_writer.h"
#include "client/shell/client_config.h"
#include "client/shell/message_observer.h"
#include "common/protocol/opcodes.h"

namespace skarn::client {

namespace replay {

inline constexpr char kReplayFolder[] = "replay";
inline constexpr char kReplayExtension[] = ".skr";

// "%y%m%d_%H%M%S_CH%d.skr" of a local time and a channel index 0..5.
std::string FileName(std::time_t when, int channel);

// Records every battle this client takes part in: a battle start opens a file in the replay folder,
// and every message received or sent goes into it until the own departure, the end of the
// connection or the end of the program. [Config] Record=0 turns it off (read at each battle start).
class Recorder final : public MessageObserver {
public:
    explicit Recorder(std::string folder = kReplayFolder, std::string configFile = kClientConfigFile,
                      uint64_t cap = Writer::kDefaultCap);
    ~Recorder() override;

    void OnReceived(const uint8_t* message, size_t length) override;
    void OnSent(const uint8_t* message, size_t length) override;
    void OnConnectionClosed() override;
    void OnIdle() override;

    bool Recording() const;
    // The millisecond clock at the start of the battle being recorded: record times count from it.
    uint32_t StartClock() const;
    // The file of the battle being recorded, or of the last one.
    std::string LastPath() const;

private:
    void Start(const uint8_t* message, size_t length);
    void Add(Direction direction, const uint8_t* message, size_t length);
    void Stop();

    std::string folder_;
    std::string configFile_;
    mutable std::mutex lock_;
    Writer writer_;
    uint32_t startClock_ = 0;
    int localIndex_ = -1;
    // What this client sent before the battle start: its entry, and the channels it created.
    Build build_;
    uint8_t enteredChannel_ = 0;
    std::array<uint16_t, skarn::protocol::kChannels> createdOptions_;
    std::string lastPath_;
};

// The program's recorder, which the network client reports to.
Recorder& ProgramRecorder();

}  // namespace replay

}  // namespace skarn::client
