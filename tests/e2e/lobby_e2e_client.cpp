// The game client with a scripted user: the same start-up and frame loop as the Skarn program, plus a
// driver that reads one command per line from standard input, acts on the dialogs with real mouse and
// keyboard events, and answers on standard output ("ok ..." or "fail ...").

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "client/scenes/scene_lobby.h"
#include "client/scenes/scene_title.h"
#include "client/shell/client_config.h"
#include "client/shell/game_main.h"
#include "client/shell/net_client.h"
#include "client/shell/network_thread.h"
#include "client/shell/scene.h"
#include "common/text/encoding.h"
#include "common/time/millisecond_clock.h"
#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/app/window_scaling.h"
#include "engine/dialog/dialog_host.h"
#include "engine/dialog/dialog_renderer.h"
#include "engine/dialog/dialog_state.h"
#include "engine/graphics/graphics.h"

using skarn::client::currentScene;
using skarn::client::FrameThreadNetworkWaits;
using skarn::client::GameInit;
using skarn::client::GameMain;
using skarn::client::NetClient;
using skarn::client::Scene;
using skarn::client::SceneLobby;
using skarn::client::SceneTitle;
using skarn::engine::CApplication;
using skarn::engine::CGraphics;
namespace dialog = skarn::engine::dialog;

namespace {

// Frames a wait may take before it fails (the loop runs at 60 frames per second).
constexpr int kWaitFrames = 900;

// Passes of the message pump, the frame loop's and a box's alike.
std::atomic<uint64_t> pumpedFrames{0};

// Hands command lines from the reader thread to the message pump, in the order they came. Both
// threads touch the queue, so each access takes the mutex.
class Commands {
public:
    void Push(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Returns at once with nullopt when nothing is queued: the pump calls this, and waiting here
    // for input would stop the game's frames.
    std::optional<std::string> Pop() {
        std::lock_guard lock(mutex_);
        if (lines_.empty()) {
            return std::nullopt;
        }
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        return line;
    }

private:
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

// A local static is built on first use, and the language makes that safe even when the reader
// thread and the pump arrive together.
Commands& TheCommands() {
    static Commands commands;
    return commands;
}

// Standard output is a pipe under the tests and would be buffered in blocks. Without the flush the
// answer could stay in the buffer while the test waits for it.
void Reply(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Makes game text fit a one-line answer: converted to UTF-8, carriage returns dropped, each line
// feed written as a backslash and an n. A raw line feed would split the answer in two, and the
// rest would be read as a line of its own.
std::string Shown(const std::string& cp932) {
    std::string utf8 = skarn::text::Cp932ToUtf8ForDisplay(cp932);
    std::string escaped;
    for (char c : utf8) {
        if (c == '\r') {
            continue;
        }
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return escaped;
}

// The open dialog a name stands for, found by what it holds.
dialog::Handle FindDialog(const std::string& name) {
    // A message box is found by being the topmost one, not by its controls; the search below
    // leaves message boxes out.
    if (name == "box") {
        return dialog::TopMessageBox();
    }
    struct Mark {
        const char* name;
        int id;
        dialog::ControlKind kind;
    };
    // The id alone is not enough: 1001 stands for both "title" and "replays", and only the kind of
    // control, combo or list, tells them apart.
    const Mark marks[] = {{"title", 1001, dialog::ControlKind::kCombo},
                          {"lobby", 1005, dialog::ControlKind::kList},
                          {"create", 1047, dialog::ControlKind::kCheck},
                          {"enter", 1067, dialog::ControlKind::kStatic},
                          {"replays", 1001, dialog::ControlKind::kList}};
    for (const Mark& mark : marks) {
        if (name != mark.name) {
            continue;
        }
        for (auto& [handle, entry] : dialog::DialogHost().InternalState().dialogs) {
            const dialog::Control* control = entry.Find(mark.id);
            if (!entry.messageBox && control != nullptr && control->definition.kind == mark.kind) {
                return handle;
            }
        }
    }
    // A name that is not in the table ends here too, just like a dialog that is not open.
    return dialog::kNoDialog;
}

// Tells only the title and the lobby apart by type; another scene, such as a battle, answers
// "other", and "none" means that no scene is set.
std::string SceneName() {
    Scene* scene = currentScene.load();
    if (scene == nullptr) {
        return "none";
    }
    if (dynamic_cast<SceneTitle*>(scene) != nullptr) {
        return "title";
    }
    if (dynamic_cast<SceneLobby*>(scene) != nullptr) {
        return "lobby";
    }
    return "other";
}

// The window point that shows a point of the game's picture, as a user aims at it in a scaled window.
SDL_Point InWindow(float x, float y) {
    int width = 0;
    int height = 0;
    CApplication::GetScreenSize(&width, &height);
    // Maps a rectangle of one picture pixel and takes its corner, so the events follow the same
    // scaling as the picture.
    const SDL_Rect rect = skarn::engine::PictureRectInWindow(
        skarn::engine::GetSdlWindow(), width, height, {static_cast<int>(x), static_cast<int>(y), 1, 1});
    return {rect.x, rect.y};
}

// Queues the event with SDL rather than calling the dialogs, so it takes the path of real input.
// It takes effect only when the pump reads it, which is why the steps leave passes between events.
void PushMouse(uint32_t type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    const SDL_Point at = InWindow(x, y);
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = at.x;
        event.motion.y = at.y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = at.x;
        event.button.y = at.y;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
    }
    SDL_PushEvent(&event);
}

// A pushed event does not change SDL's own modifier state; Key sets that separately for Shift.
void PushKey(uint32_t type, SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// One command in progress: called once per pump with the frame count since it began; true when done.
using Step = std::function<bool(int frame)>;

// Runs check every frame until it answers or the frames run out.
Step Waiting(std::function<std::optional<std::string>()> check, std::string failure) {
    // The check runs before the limit is looked at, so an answer on pass 900 still counts. At 60
    // passes a second the limit is about 15 seconds, below the 30 that LobbyClientProcess::Run
    // waits by default, so the test receives the reason and not just silence.
    return [check = std::move(check), failure = std::move(failure)](int frame) {
        if (auto answer = check()) {
            Reply("ok " + *answer);
            return true;
        }
        if (frame >= kWaitFrames) {
            Reply("fail " + failure);
            return true;
        }
        return false;
    };
}

// Waits for the control, moves the mouse onto it, then presses and releases on later passes. The
// position and the pass of the find are held by shared pointers, because the step is called many
// times and its captured values are const. Found on pass 7, the control gets the press on 9, the
// release on 10 and the answer on 12.
Step Click(const std::string& dialogName, int id) {
    auto x = std::make_shared<float>(0);
    auto y = std::make_shared<float>(0);
    auto found = std::make_shared<int>(-1);
    return [=](int frame) {
        if (*found < 0) {
            float rectangle[4] = {};
            const dialog::Handle target = FindDialog(dialogName);
            // The rectangle holds two opposite corners, and the click goes to the middle: corners
            // (100, 40) and (180, 64) give (140, 52).
            if (target != dialog::kNoDialog && dialog::ControlRectangle(target, id, rectangle)) {
                *x = (rectangle[0] + rectangle[2]) / 2;
                *y = (rectangle[1] + rectangle[3]) / 2;
                *found = frame;
                // The move goes out ahead of the press, so the dialog can see the pointer over the
                // control first.
                PushMouse(SDL_MOUSEMOTION, *x, *y);
            } else if (frame >= kWaitFrames) {
                Reply("fail no control " + std::to_string(id) + " in " + dialogName);
                return true;
            }
            return false;
        }
        // From here on the limit no longer applies: the click ends five passes after the find,
        // even if that came just before pass 900. The control is not looked up again, so a dialog
        // that closes meanwhile does not fail the command.
        const int since = frame - *found;
        if (since == 2) {
            PushMouse(SDL_MOUSEBUTTONDOWN, *x, *y);
        } else if (since == 3) {
            PushMouse(SDL_MOUSEBUTTONUP, *x, *y);
        } else if (since == 5) {
            Reply("ok");
            return true;
        }
        return false;
    };
}

// Queues the whole text on the first pass and answers three passes later, so the pump can deliver
// it before the next command starts.
Step Type(const std::string& utf8) {
    return [utf8](int frame) {
        if (frame == 0) {
            // SDL's text event holds 32 bytes; split on character boundaries.
            size_t start = 0;
            while (start < utf8.size()) {
                // 24 bytes leave room for the terminating zero, which the zeroed event supplies.
                size_t end = std::min(utf8.size(), start + 24);
                // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a lead
                // byte. With one ASCII letter and ten three-byte characters, 31 bytes, the cut at
                // 24 moves to 22, and the second event carries the other 9. A UTF-8 character has
                // at most four bytes, so each piece of valid text keeps some bytes and the loop
                // ends.
                while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
                    --end;
                }
                SDL_Event event{};
                event.type = SDL_TEXTINPUT;
                std::memcpy(event.text.text, utf8.data() + start, end - start);
                SDL_PushEvent(&event);
                start = end;
            }
        }
        if (frame == 3) {
            Reply("ok");
            return true;
        }
        return false;
    };
}

// Presses and releases Return on successive passes, with or without Shift.
Step Key(bool shift) {
    return [shift](int frame) {
        const uint16_t modifiers = shift ? KMOD_LSHIFT : KMOD_NONE;
        if (frame == 0) {
            if (shift) {
                // For code that asks SDL for the modifiers instead of reading them from the event.
                SDL_SetModState(KMOD_LSHIFT);
            }
            PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, modifiers);
        } else if (frame == 1) {
            PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, modifiers);
        } else if (frame == 3) {
            // Cleared before the answer, so the next command does not start with Shift held.
            SDL_SetModState(KMOD_NONE);
            Reply("ok");
            return true;
        }
        return false;
    };
}

// Extraction with >> stops at the space after the last word. Only that one space goes, so spaces
// within the text or further ones before it survive: "type  a b" types " a b".
std::string RestOf(std::istringstream& words) {
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ') {
        rest.erase(0, 1);
    }
    return rest;
}

// Gives nullopt while the dialog is not open, which keeps a waiting command going; an empty string
// is a real text.
std::optional<std::string> ControlText(const std::string& dialogName, int id) {
    const dialog::Handle target = FindDialog(dialogName);
    if (target == dialog::kNoDialog) {
        return std::nullopt;
    }
    return Shown(dialog::DialogHost().GetText(target, id));
}

// Turns a line into a step that DriveOneFrame then calls once per pass. The steps capture their
// words by value, because the line is gone before a later pass runs.
Step Parse(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "click") {
        std::string name;
        int id = 0;
        words >> name >> id;
        return Click(name, id);
    }
    if (verb == "type") {
        return Type(RestOf(words));
    }
    if (verb == "enter" || verb == "shiftenter") {
        return Key(verb == "shiftenter");
    }
    if (verb == "shot") {
        std::string name;
        words >> name;
        // The answer comes two passes after the request, which leaves time for a frame to be
        // drawn.
        return [name](int frame) {
            if (frame == 0) {
                CGraphics::RequestScreenshot(name);
            }
            if (frame == 2) {
                Reply("ok");
                return true;
            }
            return false;
        };
    }
    if (verb == "text" || verb == "waittext") {
        std::string name;
        int id = 0;
        words >> name >> id;
        // "text" looks for an empty string, which is found in every text, so it answers as soon as
        // the dialog is open. "waittext" needs its words somewhere in the text: "Arena" accepts
        // "CH1 Arena".
        const std::string wanted = verb == "waittext" ? RestOf(words) : std::string();
        return Waiting(
            [=]() -> std::optional<std::string> {
                auto text = ControlText(name, id);
                return text && text->find(wanted) != std::string::npos ? text : std::nullopt;
            },
            "text of " + std::to_string(id) + " in " + name);
    }
    if (verb == "row") {
        std::string name;
        int id = 0;
        int row = 0;
        words >> name >> id >> row;
        // The wanted words are optional here: without them the row is answered as soon as the
        // dialog is open, with them once the row contains them.
        const std::string wanted = RestOf(words);
        return Waiting(
            [=]() -> std::optional<std::string> {
                const dialog::Handle target = FindDialog(name);
                if (target == dialog::kNoDialog) {
                    return std::nullopt;
                }
                const std::string shown = Shown(dialog::DialogHost().GetRow(target, id, row));
                return shown.find(wanted) != std::string::npos ? std::optional(shown) : std::nullopt;
            },
            "row " + std::to_string(row) + " of " + std::to_string(id));
    }
    if (verb == "waitdialog" || verb == "waitgone") {
        std::string name;
        words >> name;
        const bool present = verb == "waitdialog";
        return Waiting(
            [=]() -> std::optional<std::string> {
                // One comparison serves both verbs. The answer is empty and goes out as "ok " with
                // nothing behind it, which LobbyClientProcess::Ok returns as "".
                return (FindDialog(name) != dialog::kNoDialog) == present ? std::optional<std::string>("")
                                                                          : std::nullopt;
            },
            name);
    }
    if (verb == "window") {
        // Answers on the first pass; a window of 640 by 480 gives "640x480".
        return Waiting(
            [] {
                int width = 0;
                int height = 0;
                SDL_GetWindowSize(skarn::engine::GetSdlWindow(), &width, &height);
                return std::optional(std::to_string(width) + "x" + std::to_string(height));
            },
            "no window");
    }
    if (verb == "scene" || verb == "waitscene") {
        std::string wanted;
        words >> wanted;
        return Waiting(
            [=]() -> std::optional<std::string> {
                // The name is read afresh on each pass. Without a wanted name the current scene is
                // answered at once; with one the wait ends when the two are equal.
                const std::string name = SceneName();
                return wanted.empty() || name == wanted ? std::optional(name) : std::nullopt;
            },
            "scene is " + SceneName());
    }
    if (verb == "netstats") {
        // Waits of the frame loop for the network, and the silence that last lost the server.
        return [](int) {
            Reply("ok " + std::to_string(FrameThreadNetworkWaits()) + " " +
                  std::to_string(NetClient().LastLostSilence()));
            return true;
        };
    }
    if (verb == "frames") {
        // The count and the clock are taken in the same pass, so two answers give a rate that does
        // not depend on when the test reads them.
        return [](int) {
            Reply("ok " + std::to_string(pumpedFrames.load()) + " " +
                  std::to_string(skarn::MillisecondClock()));
            return true;
        };
    }
    if (verb == "quit") {
        return [](int) {
            // The answer goes out before the quit, so the sender has it even though the program
            // then ends.
            Reply("ok");
            CApplication::Quit();
            return true;
        };
    }
    // An unknown line is answered too; otherwise the sender would wait out its whole time limit.
    return [line](int) {
        Reply("fail unknown command: " + line);
        return true;
    };
}

// Reads the lines of a command, the extension's first when it knows the line.
using Parser = Step (*)(const std::string& line);

// The state of the command in progress. An empty step means idle, and frame is the number that the
// next call of the step receives.
struct Driver {
    Parser extension = nullptr;
    Step step;
    int frame = 0;
};

// Runs on each pass of the pump and carries one command at a time. Later lines stay queued until
// the current step returns true, so answers come in the order of the commands. A new command gets
// its first call, with frame 0, in the pass that took it from the queue.
void DriveOneFrame(Driver& driver) {
    pumpedFrames.fetch_add(1);
    if (!driver.step) {
        auto line = TheCommands().Pop();
        if (!line) {
            return;
        }
        // An empty step from the extension means that it does not know the line, and Parse takes
        // over. As the extension is asked first, it can also replace a verb of Parse.
        if (driver.extension) {
            driver.step = driver.extension(*line);
        }
        if (!driver.step) {
            driver.step = Parse(*line);
        }
        driver.frame = 0;
    }
    // The step is cleared only after its call has returned, because clearing it destroys the
    // function object and what it captured.
    if (driver.step(driver.frame++)) {
        driver.step = nullptr;
    }
}

// The game's start, with the window at [Config] WindowScale even where the display is smaller (the
// offscreen driver's is 1024 × 768), so a scaled window can be driven there.
void OpenAtTheConfiguredScale() {
    GameInit();
    const int scale = skarn::client::ReadWindowSettings().scale;
    int width = 0;
    int height = 0;
    CApplication::GetScreenSize(&width, &height);
    // Set after GameInit, so this size replaces the one from the start-up. A picture of 800 by 600
    // at scale 2 gives a window of 1600 by 1200.
    CApplication::SetWindowSize(width * scale, height * scale);
}

// The Skarn program with the scripted user on standard input.
int RunScriptedClient(Parser extension) {
    // Reading blocks until a line comes, so it has a thread of its own and the game keeps drawing
    // between commands.
    std::thread reader([] {
        std::string line;
        while (std::getline(std::cin, line)) {
            TheCommands().Push(line);
        }
        // The test went away: end as a closed window would.
        TheCommands().Push("quit");
    });
    // After a "quit" command the thread may still be blocked in getline. Joining it would hang the
    // exit, and destroying it while joinable would end the program with std::terminate.
    reader.detach();
    // Static, so the lambdas below reach it without a capture and it lives as long as the pump
    // callback.
    static Driver driver;
    driver.extension = extension;
    return CApplication::Run(nullptr, OpenAtTheConfiguredScale, [] {
        // Commands hang on the pump and not on the frame loop, so they also run while a message
        // box pumps its own messages. The callback is in place before "ready" goes out and
        // GameMain starts.
        skarn::engine::AddPumpCallback([] { DriveOneFrame(driver); });
        Reply("ready");
        GameMain();
    });
}

}  // namespace

// A driver that extends the commands includes this file with SKARN_SCRIPTED_CLIENT_EXTENDED defined and
// brings its own entry point.
#ifndef SKARN_SCRIPTED_CLIENT_EXTENDED
int main() {
    // Without an extension each line goes straight to Parse.
    return RunScriptedClient(nullptr);
}
#endif
