// The game client with a scripted user for battles: the lobby driver's commands (dialogs, typing,
// scenes, screenshots) and, in the battle, clicks and keys at the battle's panels and field points,
// with answers read from the battle model under its lock.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/battle/battle_state.h"
#include "client/battle/label_atlas.h"
#include "client/battle/player.h"
#include "client/battle/scene_battle.h"
#include "client/battle/unit_fleet.h"
#include "client/replay/replay_recorder.h"
#include "client/replay/scene_replay.h"
#include "client/ui/dlg_chat2.h"
#include "client/ui/dlg_command.h"

// The lobby driver, whole: the battle driver extends its commands.
#define SKARN_SCRIPTED_CLIENT_EXTENDED
#include "tests/e2e/lobby_e2e_client.cpp"

using skarn::client::Battle;
using skarn::client::BattleLock;
using skarn::client::BattleState;
using skarn::client::BattleView;
using skarn::client::CPlayer;
using skarn::client::CUnit;
using skarn::client::CUnitFleetMe;
using skarn::client::DlgCommand;
using skarn::client::SceneBattle;
using skarn::client::UI;
using skarn::client::UIDropList;
namespace battle = skarn::client::battle;
namespace replay = skarn::client::replay;
using skarn::client::currentScene;

namespace {

// Null when the current scene is of another kind. A replay scene is also a SceneBattle, as its use
// with Sample shows, so the battle queries answer during a replay too.
SceneBattle* CurrentBattle() {
    return dynamic_cast<SceneBattle*>(currentScene.load());
}

void PushButton(uint32_t type, uint8_t button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    // Callers give positions in the game's own coordinates; the event needs them as window
    // positions, which can differ when the window is scaled.
    const SDL_Point at = InWindow(static_cast<float>(x), static_cast<float>(y));
    event.button.x = at.x;
    event.button.y = at.y;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

// Moves there, presses and releases one frame apart; where is asked on the frame the cursor moves, so
// it can follow the view.
Step ClickAt(std::function<std::optional<std::pair<int, int>>()> where, uint8_t button, bool reply = true) {
    // The point found on frame 0 is needed again on frames 2 and 3. It is held through a shared
    // pointer because the lambda's own captures are constant and a Step may be copied.
    auto at = std::make_shared<std::pair<int, int>>();
    return [=](int frame) {
        // Frame 0 moves the cursor, 2 presses, 3 releases and 5 answers. The gaps give the client
        // frames in which to handle each event before the next.
        if (frame == 0) {
            auto point = where();
            if (!point) {
                Reply("fail nothing to click");
                return true;
            }
            *at = *point;
            PushMouse(SDL_MOUSEMOTION, static_cast<float>(at->first), static_cast<float>(at->second));
        } else if (frame == 2) {
            // The press uses the stored point and does not ask again, so press and release hit the
            // same place even if the view has moved since.
            PushButton(SDL_MOUSEBUTTONDOWN, button, at->first, at->second);
        } else if (frame == 3) {
            PushButton(SDL_MOUSEBUTTONUP, button, at->first, at->second);
        } else if (frame == 5) {
            // A click that only prepares another one passes false here and leaves the answer to
            // its successor.
            if (reply) {
                Reply("ok " + std::to_string(at->first) + " " + std::to_string(at->second));
            }
            return true;
        }
        return false;
    };
}

// One step after the other.
Step Then(Step first, Step second) {
    auto start = std::make_shared<int>(-1);
    return [=](int frame) {
        // While the start is negative the first step runs. If it finishes on frame 5, the start
        // becomes 6, and on frame 6 the second step sees frame 0, as if it ran alone.
        if (*start < 0) {
            if (first(frame)) {
                *start = frame + 1;
            }
            return false;
        }
        return second(frame - *start);
    };
}

// A missing widget gives no point, which ClickAt reports as nothing to click.
std::optional<std::pair<int, int>> CentreOf(const UI* widget) {
    if (widget == nullptr) {
        return std::nullopt;
    }
    return std::pair{widget->AbsoluteX() + widget->width / 2, widget->AbsoluteY() + widget->height / 2};
}

// A one-frame answer read under the battle lock; fails outside the battle.
Step Query(std::function<std::string(SceneBattle&, BattleState&)> read) {
    // The reader is kept by value because the step runs after the command has been parsed and its
    // local variables are gone.
    return [read = std::move(read)](int) {
        SceneBattle* scene = CurrentBattle();
        if (scene == nullptr) {
            Reply("fail not in a battle");
            return true;
        }
        BattleState& battle = Battle();
        // The lock is held for the whole read, so the numbers in one answer belong to the same
        // moment of the battle.
        BattleLock guard(battle.lock);
        Reply("ok " + read(*scene, battle));
        return true;
    };
}

std::string Join(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        // The space goes before each value except the first, so an answer has no blank at either
        // end.
        text += (text.empty() ? "" : " ") + std::to_string(value);
    }
    return text;
}

// Ctrl and a key: the left Ctrl goes down first, the key in the next frame, both up after.
Step ControlKey(SDL_Keycode key, SDL_Scancode scancode) {
    return [=](int frame) {
        // Ctrl goes down on frame 0 and the key on frame 2. The modifier is passed in each key
        // event because pushing an event does not change SDL's own keyboard state.
        if (frame == 0) {
            PushKey(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
        } else if (frame == 2) {
            PushKey(SDL_KEYDOWN, key, scancode, KMOD_LCTRL);
        } else if (frame == 3) {
            PushKey(SDL_KEYUP, key, scancode, KMOD_LCTRL);
            PushKey(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE);
        } else if (frame == 5) {
            Reply("ok");
            return true;
        }
        return false;
    };
}

replay::SceneReplay* CurrentReplay() {
    return dynamic_cast<replay::SceneReplay*>(currentScene.load());
}

// The battle's state for comparing a live battle with its replay: the battle time of the model, the
// chat lines, and every living unit as owner:slot:count:x:y. The caller holds the battle lock.
std::string Sample(const SceneBattle& scene, const BattleState& battle, uint32_t time) {
    std::string text = std::to_string(time) + " " + std::to_string(scene.ChatLog().GetRingFill()) + " |";
    // The upper bound is included, so the units of kBasesOwner are listed after those of the
    // participants.
    for (int owner = 0; owner <= battle::kBasesOwner; ++owner) {
        for (int slot = 0; slot < battle::kUnitsPerParticipant; ++slot) {
            const CUnit* unit = battle.UnitAt(owner, slot);
            if (unit != nullptr && unit->exists && unit->alive) {
                std::string fields = Join({owner, slot, unit->count, unit->x, unit->y});
                // With colons a unit becomes a single word, such as 3:7:60:1600:3040, and a line
                // can be split at its spaces.
                std::replace(fields.begin(), fields.end(), ' ', ':');
                text += " " + fields;
            }
        }
    }
    return text;
}

// Battle time of the model: a replay's own clock, or the live clock since the recorded battle start.
uint32_t BattleTime(const BattleState& battle) {
    // Both branches count from the start of the battle, which makes the samples comparable. A live
    // frameTime of 91500 with a start clock of 90000 gives 1500, the time a replay's clock shows
    // at that point.
    return CurrentReplay() != nullptr ? battle.frameTime
                                      : battle.frameTime - replay::ProgramRecorder().StartClock();
}

// From the command on, one sample per frame of a battle or a replay goes to the file.
void LogSamples(const std::string& path) {
    static std::FILE* file = nullptr;
    // A repeated command ends the old file and opens a new one. The callback below reads the same
    // static variable, so it moves to the new file by itself.
    if (file != nullptr) {
        std::fclose(file);
    }
    file = std::fopen(path.c_str(), "w");
    static bool added = false;
    // The callback is registered once only. A second registration would write each frame's sample
    // twice.
    if (added) {
        return;
    }
    added = true;
    skarn::engine::AddPumpCallback([] {
        SceneBattle* scene = CurrentBattle();
        // The file is null if it could not be opened, and outside a battle there is nothing to
        // sample. Such frames leave no line.
        if (file == nullptr || scene == nullptr) {
            return;
        }
        BattleState& battle = Battle();
        BattleLock guard(battle.lock);
        std::fprintf(file, "%s\n", Sample(*scene, battle, BattleTime(battle)).c_str());
        // Flushing after each line lets another program read the samples while the client runs and
        // keeps them if it ends abruptly.
        std::fflush(file);
    });
}

// A replay command: the answer read from the replay scene under the battle lock; fails elsewhere.
Step OnReplay(std::function<std::string(replay::SceneReplay&, BattleState&)> act) {
    return [act = std::move(act)](int) {
        replay::SceneReplay* scene = CurrentReplay();
        if (scene == nullptr) {
            Reply("fail not in a replay");
            return true;
        }
        BattleState& battle = Battle();
        // The commands below change the playback as well as read it, so the lock covers both the
        // action and the answer that reports it.
        BattleLock guard(battle.lock);
        Reply("ok " + act(*scene, battle));
        return true;
    };
}

// Frames a replay may take to play to its end.
constexpr int kReplayWaitFrames = 60 * 120;

// Handles the verbs for sampling and replays. The stream stands just after the verb, and for an
// unknown verb nothing more is read from it, so the caller can go on with its own commands.
Step ParseReplay(std::istringstream& words, const std::string& verb) {
    if (verb == "samples") {
        std::string path;
        words >> path;
        // The path is copied into the step, which runs later, when the stream is gone.
        return [path](int) {
            LogSamples(path);
            Reply("ok");
            return true;
        };
    }
    if (verb == "replay") {
        std::string path;
        words >> path;
        return [path](int) {
            Reply(replay::OpenReplay(path, false) ? "ok" : "fail refused");
            return true;
        };
    }
    if (verb == "rwait" || verb == "rwaitend") {
        const bool toEnd = verb == "rwaitend";
        return [toEnd](int frame) {
            replay::SceneReplay* scene = CurrentReplay();
            // "rwait" is satisfied as soon as a replay scene is current; "rwaitend" also needs the
            // playback to have ended. The scene is looked up again on each frame because it may
            // appear only while waiting.
            if (scene != nullptr && (!toEnd || scene->Controller().Ended())) {
                Reply("ok " + std::to_string(scene->Controller().Clock()));
                return true;
            }
            // 60 * 120 is 7200 frames, two minutes at 60 frames a second. After that the script
            // gets a failure instead of hanging.
            if (frame >= kReplayWaitFrames) {
                Reply("fail no replay or not at its end");
                return true;
            }
            return false;
        };
    }
    if (verb == "rspeed" || verb == "rpause" || verb == "rseek" || verb == "rfog") {
        // A missing or unreadable number counts as 0, which for "rpause" means running on and for
        // "rfog" means hiding the fog.
        long value = 0;
        words >> value;
        return OnReplay([verb, value](replay::SceneReplay& scene, BattleState& battle) {
            replay::Playback& playback = scene.Controller();
            if (verb == "rspeed") {
                playback.SetSpeedIndex(static_cast<int>(value));
            } else if (verb == "rpause") {
                playback.SetPaused(value != 0);
            } else if (verb == "rseek") {
                // Seeking works on the battle model itself, which is why it is handed the state
                // whose lock OnReplay holds.
                playback.SeekTo(battle, static_cast<uint32_t>(value));
            } else {
                scene.ShowFog(value != 0);
            }
            // All four verbs answer with the same five numbers, read after the change: clock,
            // length, speed index, paused and fog shown. The script thus sees the values in effect
            // and not merely those it asked for.
            return Join({static_cast<int>(playback.Clock()), static_cast<int>(playback.Length()),
                         playback.SpeedIndex(), playback.Paused() ? 1 : 0, scene.FogShown() ? 1 : 0});
        });
    }
    if (verb == "rescape") {
        return [](int frame) {
            if (frame == 0) {
                PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
            } else if (frame == 1) {
                PushKey(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
            } else if (frame == 3) {
                Reply("ok");
                return true;
            }
            return false;
        };
    }
    if (verb == "rstate") {
        return OnReplay([](replay::SceneReplay& scene, BattleState& battle) {
            // In a replay frameTime is already the battle time, so this line has the same form and
            // time base as one in the sample file.
            return Sample(scene, battle, battle.frameTime);
        });
    }
    return nullptr;
}

Step ParseBattle(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    // An empty Step counts as false, so parsing goes on to the battle's own verbs when the replay
    // parser does not know the word.
    if (Step step = ParseReplay(words, verb)) {
        return step;
    }
    if (verb == "bunit") {
        int participant = 0;
        int slot = 0;
        words >> participant >> slot;
        return Query([=](SceneBattle&, BattleState& battle) {
            const CUnit* unit = battle.UnitAt(participant, slot);
            // The slot may be unused, and then the answer is "ok none". Unlike Sample this does
            // not ask whether the unit is alive, so a lost unit that still exists is reported.
            if (unit == nullptr || !unit->exists) {
                return std::string("none");
            }
            return Join({unit->count, unit->x, unit->y, unit->visible ? 1 : 0});
        });
    }
    if (verb == "bships") {
        int participant = 0;
        words >> participant;
        return Query([=](SceneBattle&, BattleState& battle) {
            const CPlayer* player = battle.Participant(participant);
            return player == nullptr ? std::string("none")
                                     : Join({player->active ? 1 : 0, player->TotalShips()});
        });
    }
    if (verb == "bfleet") {
        int slot = 0;
        words >> slot;
        return Query([=](SceneBattle&, BattleState& battle) {
            // The local player can be absent, so it is tested before its fleet is asked for; the
            // ammunition is read only once the fleet is known to exist.
            const CUnitFleetMe* fleet = battle.me != nullptr ? battle.me->Fleet(slot) : nullptr;
            if (fleet == nullptr || !fleet->exists) {
                return std::string("none");
            }
            return Join({fleet->en, battle.me->WeaponAmmo(slot, 0), battle.me->WeaponAmmo(slot, 1)});
        });
    }
    if (verb == "bview") {
        return Query([](SceneBattle& scene, BattleState& battle) {
            // Seven numbers in a fixed order that scripts rely on: camera x and y, zoom,
            // following, chat lines, selected fleet and local index.
            return Join({scene.CameraX(), scene.CameraY(), battle.view.zoom, scene.Following() ? 1 : 0,
                         scene.ChatLog().GetRingFill(), scene.CommandDialog().SelectedFleet(),
                         battle.localIndex});
        });
    }
    if (verb == "bclick" || verb == "brclick") {
        int x = 0;
        int y = 0;
        words >> x >> y;
        return ClickAt(
            [=]() {
                return std::optional(std::pair{x, y});
            },
            verb == "bclick" ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT);
    }
    if (verb == "bfield") {
        // A field point in the view as it is when the cursor moves there.
        int fieldX = 0;
        int fieldY = 0;
        words >> fieldX >> fieldY;
        return ClickAt(
            [=]() -> std::optional<std::pair<int, int>> {
                // The scene is checked when the cursor is about to move and not when the command
                // is parsed, since the battle may have ended in between.
                if (CurrentBattle() == nullptr) {
                    return std::nullopt;
                }
                BattleLock guard(Battle().lock);
                const BattleView& view = Battle().view;
                // Zoom is the number of field units per pixel. With the camera at 1000, a zoom of
                // 4 and a field point at 1600, the click lands (1600 - 1000) / 4 = 150 pixels
                // right of the view's left edge.
                const int x = (fieldX - view.cameraX) / view.zoom + SceneBattle::kViewLeft;
                const int y = (fieldY - view.cameraY) / view.zoom + SceneBattle::kViewTop;
                // A point outside the view is refused. Clicking there anyway could press a button
                // in one of the panels around it.
                if (x < SceneBattle::kViewLeft || x >= SceneBattle::kViewLeft + SceneBattle::kViewSize ||
                    y < SceneBattle::kViewTop || y >= SceneBattle::kViewTop + SceneBattle::kViewSize) {
                    return std::nullopt;
                }
                return std::pair{x, y};
            },
            SDL_BUTTON_LEFT);
    }
    if (verb == "bcommand" || verb == "bselect") {
        int index = 0;
        words >> index;
        const bool command = verb == "bcommand";
        return ClickAt(
            [=]() -> std::optional<std::pair<int, int>> {
                SceneBattle* scene = CurrentBattle();
                if (scene == nullptr) {
                    return std::nullopt;
                }
                DlgCommand& panel = scene->CommandDialog();
                if (!command) {
                    // The index comes straight from the script, so its range is tested before it
                    // reaches the array.
                    return index >= 0 && index < DlgCommand::kFleets
                               ? CentreOf(panel.fleetButtons[index].get())
                               : std::nullopt;
                }
                if (index >= 0 && index < DlgCommand::kCommands) {
                    return CentreOf(panel.commandButtons[index].get());
                }
                // Numbers past the command buttons select a speed button, counted from
                // kFirstSpeedCommand: that number itself gives speed 0. Anything outside both
                // ranges finds nothing to click.
                const int speed = index - DlgCommand::kFirstSpeedCommand;
                return speed >= 0 && speed < DlgCommand::kSpeeds ? CentreOf(panel.speedButtons[speed].get())
                                                                 : std::nullopt;
            },
            SDL_BUTTON_LEFT);
    }
    if (verb == "bleave") {
        return ClickAt(
            []() -> std::optional<std::pair<int, int>> {
                SceneBattle* scene = CurrentBattle();
                return scene != nullptr ? CentreOf(&scene->ChatDialog().leaveButton) : std::nullopt;
            },
            SDL_BUTTON_LEFT);
    }
    if (verb == "brecipient") {
        // Opens the list with one click and takes the item with the next.
        int item = 0;
        words >> item;
        // The second click looks up its position only after the first has finished, by which time
        // the list has been opened and its item count can be read.
        return Then(
            ClickAt(
                []() -> std::optional<std::pair<int, int>> {
                    SceneBattle* scene = CurrentBattle();
                    return scene != nullptr ? CentreOf(&scene->ChatDialog().recipientList) : std::nullopt;
                },
                SDL_BUTTON_LEFT, false),
            ClickAt(
                [=]() -> std::optional<std::pair<int, int>> {
                    SceneBattle* scene = CurrentBattle();
                    if (scene == nullptr) {
                        return std::nullopt;
                    }
                    // The open list stands above the box, item 0 at the top.
                    const UIDropList& list = scene->ChatDialog().recipientList;
                    // The height of the list depends on its item count. With the box at y 500,
                    // three items and an item height of 16, the top is 500 - 48 - 2 = 450, and the
                    // middle of item 1 is 450 + 16 + 8 = 474.
                    const int top = list.AbsoluteY() - list.itemCount * UIDropList::kItemHeight - 2;
                    return std::pair{list.AbsoluteX() + list.width / 2,
                                     top + item * UIDropList::kItemHeight + UIDropList::kItemHeight / 2};
                },
                SDL_BUTTON_LEFT));
    }
    if (verb == "bwheel") {
        int notches = 0;
        words >> notches;
        return [=](int frame) {
            const int step = notches > 0 ? 1 : -1;
            // One event goes out every second frame, so each notch is handled separately. For -3
            // they fall on frames 0, 2 and 4, and the answer follows on frame 7; for 0 only the
            // answer is given, on frame 1.
            if (frame < std::abs(notches) * 2 && frame % 2 == 0) {
                SDL_Event event{};
                event.type = SDL_MOUSEWHEEL;
                event.wheel.y = step;
                event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                SDL_PushEvent(&event);
            }
            if (frame == std::abs(notches) * 2 + 1) {
                Reply("ok");
                return true;
            }
            return false;
        };
    }
    if (verb == "bsplitkey") {
        return ControlKey(SDLK_1, SDL_SCANCODE_1);
    }
    // An empty step tells the driver that this parser does not know the verb.
    return nullptr;
}

}  // namespace

// As the program's own entry: the command line first, and its status on top of the driver's.
int main(int argc, char** argv) {
    if (skarn::client::ApplyCommandLine(argc, argv) != skarn::client::CommandLine::kRun) {
        return 2;
    }
    const int status = RunScriptedClient(ParseBattle);
    // The larger status wins, so a failure reported by either side reaches the caller even if the
    // other side returned 0.
    return std::max(status, skarn::client::LaunchStatus());
}
