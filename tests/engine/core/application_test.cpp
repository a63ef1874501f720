/*
 * Exercises the application frame on offscreen drivers and a fake clock, along with message boxes
 * and the program folder. Tests of the frame go through RunWith: its start-up routine runs before
 * the window exists and is where hooks are registered, and its main routine queues SDL events or
 * window messages and calls Update to have them delivered. Hooks record what they see in locals of
 * the test, which are checked mostly after the run has ended. Nothing queued reaches a hook until
 * an Update, so the number of Update calls is part of what a test says.
 */
#include "engine/app/application.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/platform.h"
#include "engine/app/program_folder.h"
#include "engine/app/virtual_keys.h"
#include "tests/engine/core/fake_frame_clock.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/support/sdl_events.h"

namespace skarn::engine {

namespace {

using skarn::test::FakeFrameClock;

constexpr uint32_t kTestMessage = WindowMessage::kUser + 5;
constexpr uint32_t kMusicEventMessage = WindowMessage::kUser + 1;

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        skarn::test::UseOffscreenDrivers();
        skarn::engine::SetFrameClock(&clock_);
    }
    // The engine was given the address of a member of this fixture, so it has to let go before the
    // fixture is destroyed.
    void TearDown() override { skarn::engine::SetFrameClock(nullptr); }

    // Runs the real frame with the given start-up and main routines.
    static int RunWith(const std::function<void()>& startup, const std::function<void()>& main) {
        return CApplication::Run(
            nullptr,
            [&] {
                CApplication::SetScreenSize(skarn::test::kScreenWidth, skarn::test::kScreenHeight);
                CApplication::SetWindowed(true);
                CApplication::SetCursorVisible(true);
                CApplication::SetDevices(DeviceFlags::kGraphics);
                // The test's own routine comes after the common settings, so it can override them.
                // It may be empty.
                if (startup) {
                    startup();
                }
            },
            main);
    }

    static void PushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        // The scancode is left unknown, so the translation has to work from the keycode. SDL
        // copies the event into its queue, so a local one will do.
        SDL_Event event = skarn::test::KeyEvent(key, SDL_SCANCODE_UNKNOWN, modifiers, true);
        SDL_PushEvent(&event);
    }

    static void PushWheel(int notches, bool flipped = false) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        // Flipped is SDL's mark for a wheel whose values are reversed, so 1 flipped notch has to
        // count as -1.
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
    }

    FakeFrameClock clock_;
};

TEST_F(ApplicationTest, SixtyFifthHookIsRefusedAndTheOthersRunInRegistrationOrder) {
    std::vector<int> calls;
    int refused = -1;
    RunWith(
        [&] {
            for (int hook = 0; hook < CApplication::kMaxMessageHooks; ++hook) {
                // The number is captured by value, so each hook records its own place in the
                // order. An accepted hook returns 1.
                ASSERT_EQ(CApplication::AddMessageHook(
                              kTestMessage, [&calls, hook](uintptr_t, intptr_t) { calls.push_back(hook); }),
                          1);
            }
            // Uses the same message as the others, so a hook wrongly accepted would add a 65th
            // entry to calls. The checks below spell out 64 and have to change together with
            // kMaxMessageHooks.
            refused = CApplication::AddMessageHook(kTestMessage,
                                                   [&calls](uintptr_t, intptr_t) { calls.push_back(64); });
        },
        [&] {
            skarn::engine::PostWindowMessage(kTestMessage, 0, 0);
            CApplication::Update();
        });
    EXPECT_EQ(refused, 0);
    ASSERT_EQ(calls.size(), 64u);
    for (int hook = 0; hook < 64; ++hook) {
        EXPECT_EQ(calls[static_cast<size_t>(hook)], hook);
    }
}

// One key press with the message and the virtual key expected from it.
struct KeyCase {
    SDL_Keycode key;
    Uint16 modifiers;
    uint32_t message;
    uintptr_t virtualKey;
};

TEST_F(ApplicationTest, KeysArriveAsKeyDownAndF10AndAltKeysAsSystemKeyDown) {
    // Letters arrive as the code of their capital, so SDLK_a gives 0x41. Shift leaves the message
    // a plain key down; only Alt and F10 turn it into the system one.
    const KeyCase cases[] = {
        {SDLK_a, KMOD_NONE, WindowMessage::kKeyDown, 0x41},
        {SDLK_7, KMOD_NONE, WindowMessage::kKeyDown, 0x37},
        {SDLK_F1, KMOD_NONE, WindowMessage::kKeyDown, 0x70},
        {SDLK_F9, KMOD_NONE, WindowMessage::kKeyDown, 0x78},
        {SDLK_F10, KMOD_NONE, WindowMessage::kSystemKeyDown, 0x79},
        {SDLK_RETURN, KMOD_NONE, WindowMessage::kKeyDown, 0x0D},
        {SDLK_ESCAPE, KMOD_NONE, WindowMessage::kKeyDown, 0x1B},
        {SDLK_LEFT, KMOD_LSHIFT, WindowMessage::kKeyDown, 0x25},
        {SDLK_x, KMOD_LALT, WindowMessage::kSystemKeyDown, 0x58},
    };
    std::vector<std::pair<uint32_t, uintptr_t>> seen;
    RunWith(
        [&] {
            for (const uint32_t message : {WindowMessage::kKeyDown, WindowMessage::kSystemKeyDown}) {
                // The message is captured by value, which lets the two hooks share one list and
                // still tell which of them ran.
                CApplication::AddMessageHook(message, [&seen, message](uintptr_t wParam, intptr_t) {
                    seen.emplace_back(message, wParam);
                });
            }
        },
        [&] {
            // All presses are queued before the single Update, so one pump has to deliver the
            // whole list in order.
            for (const KeyCase& key : cases) {
                PushKey(key.key, key.modifiers);
            }
            CApplication::Update();
        });
    // Has to stop the test on a difference, since the loop below indexes cases by the entries of
    // seen.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, cases[i].message) << "case " << i;
        EXPECT_EQ(seen[i].second, cases[i].virtualKey) << "case " << i;
    }
}

TEST_F(ApplicationTest, WheelCarriesOneHundredTwentyANotchAndTheGameSeesOneValuePerPump) {
    // The game's hook: the negated signed high word, the later message of a pump winning.
    int latch = 0;
    std::vector<int> pumps;
    RunWith(
        [&] {
            CApplication::AddMessageHook(WindowMessage::kMouseWheel, [&latch](uintptr_t wParam, intptr_t) {
                // The high word is signed. One notch back is -120 and arrives as 0xFF88; without
                // the cast to int16_t it would read as 65416.
                latch = -static_cast<int16_t>((wParam >> 16) & 0xFFFF);
            });
        },
        [&] {
            PushWheel(1);
            CApplication::Update();
            pumps.push_back(latch);
            PushWheel(-2);
            CApplication::Update();
            pumps.push_back(latch);
            // Two messages in one pump: the first sets the latch to -120, the second overwrites it
            // with 120, and only that is recorded.
            PushWheel(1);
            PushWheel(-1);
            CApplication::Update();
            pumps.push_back(latch);
            PushWheel(1, true);
            CApplication::Update();
            pumps.push_back(latch);
        });
    // In order: one notch forward, two back, forward then back in one pump, and one forward on a
    // flipped wheel.
    EXPECT_EQ(pumps, (std::vector<int>{-120, 240, 120, 120}));
}

TEST_F(ApplicationTest, QuitFromAnotherThreadEndsTheLoopOnTheNextFrame) {
    std::vector<uint32_t> order;
    // Starts as true so that the final check fails if the close hook never runs.
    bool windowAfterClose = true;
    int frames = 0;
    RunWith(
        [&] {
            CApplication::AddMessageHook(WindowMessage::kClose, [&](uintptr_t, intptr_t) {
                order.push_back(WindowMessage::kClose);
                windowAfterClose = CApplication::GetWindow() != nullptr;
            });
            CApplication::AddMessageHook(WindowMessage::kDestroy, [&](uintptr_t, intptr_t) {
                order.push_back(WindowMessage::kDestroy);
            });
        },
        [&] {
            EXPECT_NE(CApplication::GetWindow(), nullptr);
            // Joined before the first Update, so the quit is already requested by then.
            std::thread([] { EXPECT_EQ(CApplication::Quit(), 1); }).join();
            // The limit of 100 keeps a quit that gets lost from hanging the test. An Update that
            // ends the loop at once leaves frames at 0.
            while (CApplication::Update() && frames < 100) {
                ++frames;
            }
        });
    EXPECT_EQ(frames, 0);
    // Destroy comes first, and the window is already gone when the close hook asks for it.
    EXPECT_EQ(order, (std::vector<uint32_t>{WindowMessage::kDestroy, WindowMessage::kClose}));
    EXPECT_FALSE(windowAfterClose);
}

TEST_F(ApplicationTest, QuitDuringStartUpEndsTheRunBeforeTheWindowExists) {
    bool mainRan = false;
    // The quit comes inside the start-up routine, so the main routine must be skipped and the exit
    // code still be 0.
    const int exitCode = RunWith([] { CApplication::Quit(); }, [&] { mainRan = true; });
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(mainRan);
    EXPECT_EQ(CApplication::GetWindow(), nullptr);
}

TEST_F(ApplicationTest, MessagesPostedFromAnotherThreadReachTheHooks) {
    std::atomic<intptr_t> received{0};
    RunWith(
        [&] {
            // Adding both arguments shows in one number that each came through: 40 + 2 = 42.
            CApplication::AddMessageHook(
                kMusicEventMessage, [&](uintptr_t wParam, intptr_t lParam) { received = lParam + wParam; });
        },
        [&] {
            // The join makes sure the message is queued before Update looks for it.
            std::thread([] {
                EXPECT_TRUE(skarn::engine::PostWindowMessage(kMusicEventMessage, 2, 40));
            }).join();
            CApplication::Update();
        });
    EXPECT_EQ(received.load(), 42);
}

TEST_F(ApplicationTest, EngineHandlersAndObserversComeBeforeTheHooks) {
    std::vector<std::string> order;
    RunWith(
        [&] {
            CApplication::AddMessageHook(kTestMessage, [&](uintptr_t, intptr_t) { order.push_back("hook"); });
            CApplication::AddMessageHook(WindowMessage::kKeyDown,
                                         [&](uintptr_t, intptr_t) { order.push_back("key hook"); });
        },
        [&] {
            const auto handler =
                skarn::engine::AddMessageHandler(kTestMessage, [&](uintptr_t wParam, intptr_t) {
                    order.push_back("handler");
                    // True keeps the message from the hooks, so of the two posts below only the
                    // one with 0 reaches the hook.
                    return wParam == 1;
                });
            // An observer that keeps keys for itself, as a focused text field does.
            const auto observer = skarn::engine::AddEventObserver([&](const SDL_Event& event) {
                if (event.type == SDL_KEYDOWN) {
                    order.push_back("observer");
                    return true;
                }
                return false;
            });
            skarn::engine::PostWindowMessage(kTestMessage, 0, 0);
            skarn::engine::PostWindowMessage(kTestMessage, 1, 0);
            PushKey(SDLK_a);
            CApplication::Update();
            // Both lambdas refer to locals of the test, so they have to be unregistered before
            // those go away. The next key press then shows that the hook receives what the
            // observer had been keeping.
            skarn::engine::RemoveMessageHandler(handler);
            skarn::engine::RemoveEventObserver(observer);
            PushKey(SDLK_a);
            CApplication::Update();
        });
    // The first post gives handler and hook, the second only handler. The first key stops at the
    // observer, and the second, sent after the removal, reaches the key hook.
    EXPECT_EQ(order, (std::vector<std::string>{"handler", "hook", "handler", "observer", "key hook"}));
}

TEST_F(ApplicationTest, ShowMessageFormatsIntoABoundedTextAndReturnsTheAnswer) {
    std::string shown;
    unsigned shownStyle = 0;
    // Stands in for a real box, which would wait for a click, and answers Yes at once.
    skarn::engine::SetMessageBoxHandler([&](unsigned style, const char* caption, const char* text) {
        shownStyle = style;
        shown = std::string(caption) + "|" + text;
        return MessageBoxAnswer::kYes;
    });
    EXPECT_EQ(CApplication::ShowMessage(MessageBoxStyle::kYesNo | MessageBoxStyle::kIconQuestion, "Error",
                                        "#%d %s", 7, "lost"),
              MessageBoxAnswer::kYes);
    EXPECT_EQ(shown, "Error|#7 lost");
    EXPECT_EQ(shownStyle, MessageBoxStyle::kYesNo | MessageBoxStyle::kIconQuestion);
    const std::string longText(10000, 'x');
    CApplication::ShowMessage(MessageBoxStyle::kOk, "c", "%s", longText.c_str());
    // The 2 stands for the caption and the bar, "c|". The text is cut to the buffer size less one
    // byte for the terminator.
    EXPECT_EQ(shown.size(), 2u + CApplication::kMessageBufferBytes - 1);
    // The handler writes to locals of this test, so it must not stay installed after them.
    skarn::engine::SetMessageBoxHandler(nullptr);
}

TEST(ProgramFolder, CutsAtTheLastSeparator) {
    // The root keeps its slash instead of becoming empty, and a path without a separator comes
    // back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/skarn/bin/Skarn", "/opt/skarn/bin"},
        {"/Skarn", "/"},
        {"Skarn", "Skarn"},
        {"relative/dir/Skarn", "relative/dir"},
    };
    for (const auto& [path, folder] : cases) {
        EXPECT_EQ(skarn::engine::ProgramFolderOf(path), folder) << path;
    }
}

TEST(ProgramFolder, SetDirectoryToProgramEntersTheFolderOfTheTestProgram) {
    // Changes the working directory of the whole test process and does not restore it, so tests
    // running later in this process resolve relative paths from the program's folder.
    CApplication::SetDirectoryToProgram();
    char current[4096] = {};
    ASSERT_NE(getcwd(current, sizeof current), nullptr);
    EXPECT_EQ(std::string(current), skarn::engine::ProgramFolderOf(skarn::engine::ProgramPath()));
}

}  // namespace

}  // namespace skarn::engine
