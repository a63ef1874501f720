#pragma once

// Drives the title and lobby scenes on the real dialog host without a window: the test thread is
// the main thread, runs the host's pump itself and answers message boxes as a user would.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/net_client.h"
#include "common/protocol/messages.h"
#include "engine/dialog/dialog_host.h"

namespace skarn::client {

namespace dialog = engine::dialog;

namespace scenes_test {

// Keeps every message the scenes send instead of writing it to a socket; any thread.
class SentMessages final : public CNetClient {
public:
    template <typename Message>
    std::vector<Message> All(uint8_t opcode) {
        std::lock_guard lock(mutex_);
        std::vector<Message> found;
        for (const auto& bytes : sent_) {
            if (!bytes.empty() && bytes[0] == opcode) {
                if (auto message = skarn::protocol::Decode<Message>(bytes)) {
                    found.push_back(*message);
                }
            }
        }
        return found;
    }
    size_t Count();
    void Clear();

protected:
    void Transmit(const uint8_t* bytes, size_t length) override;

private:
    std::mutex mutex_;
    std::vector<skarn::protocol::Bytes> sent_;
};

struct ShownBox {
    std::string caption;
    std::string text;
    dialog::Handle owner = dialog::kNoDialog;
};

// The boxes the program showed, each answered at once with `answer`.
class BoxAnswerer {
public:
    BoxAnswerer();
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // Pumps once and answers every open box; how many it answered.
    int PumpAndAnswer();
    // Pumps until a box shown from another thread was answered or the limit of passes ran out.
    bool AnswerOneFromOtherThread(int passes = 2000);

    int answer = dialog::kIdOk;
    std::vector<ShownBox> shown;
};

// Resets the scene manager's globals around each test and leaves no dialog behind.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the host's queued tasks and notifications (two passes: tasks queued by tasks run too).
    static void Pump();
    // Runs work on another thread, as the network thread does, pumping until it ends.
    static void OnNetworkThread(const std::function<void()>& work, BoxAnswerer* boxes = nullptr);

    SentMessages net;
};

// UTF-8 literal to CP932.
std::string Sjis(const char* utf8);

template <typename Message>
std::vector<uint8_t> Bytes(const Message& message) {
    return skarn::protocol::Encode(message);
}

}  // namespace scenes_test

}  // namespace skarn::client
