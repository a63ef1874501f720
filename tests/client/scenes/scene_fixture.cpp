/*
 * Implements the test side of the scene tests: a client that stores messages instead of sending
 * them, an answerer for message boxes, and the setup around each test. The test thread acts as the
 * host's main thread and pumps it by hand. OnNetworkThread runs work on a second thread while the
 * test thread goes on switching scenes, pumping and answering, since that work may wait for those
 * very things.
 */
#include "tests/client/scenes/scene_fixture.h"
#include "common/text/text_table.h"

#include <atomic>

#include "client/scenes/scene_title.h"
#include "client/shell/scene.h"
#include "common/text/encoding.h"
#include "common/time/millisecond_clock.h"
#include "engine/dialog/dialog_state.h"

namespace skarn::client {

namespace scenes_test {

namespace {

dialog::CDialogHost::State& HostState() {
    return dialog::DialogHost().InternalState();
}

// Copies the handles out first, because answering a box can change the map being walked.
std::vector<dialog::Handle> OpenBoxes() {
    std::vector<dialog::Handle> boxes;
    for (const auto& [handle, entry] : HostState().dialogs) {
        if (entry.messageBox) {
            boxes.push_back(handle);
        }
    }
    return boxes;
}

}  // namespace

size_t SentMessages::Count() {
    std::lock_guard lock(mutex_);
    return sent_.size();
}

void SentMessages::Clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
}

void SentMessages::Transmit(const uint8_t* bytes, size_t length) {
    std::lock_guard lock(mutex_);
    sent_.emplace_back(bytes, bytes + length);
}

BoxAnswerer::BoxAnswerer() {
    // A box shown on the main thread runs this as its nested frame.
    HostState().framePump = [this] {
        dialog::DialogHost().Pump();
        PumpAndAnswer();
        return true;
    };
}

// The pump holds a pointer to this object and must not outlive it.
BoxAnswerer::~BoxAnswerer() {
    HostState().framePump = nullptr;
}

int BoxAnswerer::PumpAndAnswer() {
    dialog::DialogHost().Pump();
    int answered = 0;
    for (dialog::Handle box : OpenBoxes()) {
        dialog::Dialog* entry = HostState().Find(box);
        // Control 0 holds the box's text. It is recorded before the answer, which can end the
        // entry.
        dialog::Control* text = entry->Find(0);
        shown.push_back({entry->caption, text != nullptr ? text->text : std::string(), entry->owner});
        dialog::DialogHost().SendCommand(box, answer);
        ++answered;
    }
    return answered;
}

bool BoxAnswerer::AnswerOneFromOtherThread(int passes) {
    for (int i = 0; i < passes; ++i) {
        if (PumpAndAnswer() > 0) {
            return true;
        }
        skarn::SleepMilliseconds(1);
    }
    return false;
}

void SceneTest::SetUp() {
    currentScene.store(nullptr);
    pendingSceneId.store(kNoSceneChange);
    sceneSwitchInProgress.store(0);
    skarn::text::SetLanguage(skarn::text::Language::kJapanese);
    frameTime.store(1000);
    SceneTitle::ForgetLastAttempt();
    // The host belongs to the thread that runs the tests.
    HostState().mainThread = std::this_thread::get_id();
}

void SceneTest::TearDown() {
    // The order matters: closing may leave work queued on the host, so the pump comes before the
    // check for leftover dialogs.
    DestroyCurrentScene();
    Pump();
    EXPECT_TRUE(HostState().dialogs.empty()) << "a dialog outlived its scene";
    pendingSceneId.store(kNoSceneChange);
    sceneSwitchInProgress.store(0);
}

void SceneTest::Pump() {
    dialog::DialogHost().Pump();
    dialog::DialogHost().Pump();
}

void SceneTest::OnNetworkThread(const std::function<void()>& work, BoxAnswerer* boxes) {
    std::atomic<bool> done{false};
    std::thread network([&] {
        work();
        done.store(true);
    });
    // Joining at once could hang, as the work may wait for this thread. The last Pump below
    // handles what was queued just before the end.
    while (!done.load()) {
        // The scene manager's end of frame, for switches the network thread asks for.
        SwitchSceneIfRequested();
        if (boxes != nullptr) {
            boxes->PumpAndAnswer();
        } else {
            dialog::DialogHost().Pump();
        }
        skarn::SleepMilliseconds(1);
    }
    network.join();
    Pump();
}

std::string Sjis(const char* utf8) {
    return skarn::text::Utf8ToCp932(utf8).value();
}

}  // namespace scenes_test

}  // namespace skarn::client
