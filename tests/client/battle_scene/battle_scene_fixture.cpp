/*
 * Sets up a battle on the real engine and drives it one frame at a time from the test. The suite
 * setup makes the shared font and folders, SetUp resets the scene globals, and StartScene fills
 * the global Battle() state before it constructs the scene. Enter and Spawn then change that state
 * only by delivering encoded messages to the scene. RunFrame advances a fixed clock, so timing
 * does not depend on the machine's speed, except for work done on the sighting worker's thread.
 */
#include "tests/client/battle_scene/battle_scene_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "client/battle/battle_state.h"
#include "client/battle/unit.h"
#include "client/shell/scene.h"
#include "common/text/text_table.h"
#include "engine/app/platform.h"
#include "engine/font/font_buffer.h"
#include "engine/font/font_sprite.h"
#include "engine/graphics/graphics.h"

namespace skarn::test {
using client::Battle;
using client::BattleLock;
using client::BattleOrders;
using client::BattleStart;
using client::CUnit;
using client::currentScene;
using client::frameTime;
using client::hudFont;
using client::kDefaultWeaponTable;
using client::kNoSceneChange;
using client::pendingSceneId;
using client::sceneSwitchInProgress;
using engine::CFontBuffer;
using engine::CFontSprite;

namespace fs = std::filesystem;

void BattleSceneTest::SetUpTestSuite() {
    UiTest::SetUpTestSuite();
    CFontBuffer* characters = CFontBuffer::Create(text::kDigitsFontCharacters.c_str());
    hudFont = CFontSprite::Create(characters, 256, false, "MS Gothic", 14, false);
    // Ends this function's reference to the buffer; hudFont lives on until TearDownTestSuite.
    characters->Release();
    // Pictures load from the program's folder, which here is the test programs' folder.
    std::error_code ignored;
    // With the error code overload a link left by an earlier run does not throw, and the existing
    // link is used.
    fs::create_directory_symlink(fs::path(SKARN_BIN_DIR) / "img", fs::path(SKARN_BUILD_DIR) / "tests" / "img",
                                 ignored);
    const fs::path shots = fs::path(SKARN_BUILD_DIR) / "screenshots" / "battle";
    fs::create_directories(shots);
    // The final 1 replaces a value already set in the environment.
    setenv("SKARN_SCREENSHOT_DIR", shots.c_str(), 1);
}

void BattleSceneTest::TearDownTestSuite() {
    if (hudFont != nullptr) {
        hudFont->Release();
        hudFont = nullptr;
    }
    UiTest::TearDownTestSuite();
}

void BattleSceneTest::SetUp() {
    UiTest::SetUp();
    pendingSceneId.store(kNoSceneChange);
    sceneSwitchInProgress.store(0);
    // Each test starts from the same clock value; after three calls of RunFrame it reads 10048.
    frameTime.store(10000);
    StartScene();
}

void BattleSceneTest::TearDown() {
    // The scene is destroyed before the engine parts it uses, and currentScene is cleared so that
    // no pointer to it reaches the next test.
    scene.reset();
    currentScene.store(nullptr);
    UiTest::TearDown();
}

void BattleSceneTest::StartScene(int localIndex, const std::vector<std::string>& teamNames, int weapon1,
                                 int weapon2) {
    // SetUp has already started a battle when a test calls this again, so the old scene must be
    // gone before its state is refilled.
    scene.reset();
    BattleStart start;
    start.localIndex = localIndex;
    start.channelName = "Arena";
    // Surplus names are dropped and teams without a name keep their default.
    for (size_t team = 0; team < start.teamNames.size() && team < teamNames.size(); ++team) {
        start.teamNames[team] = teamNames[team];
    }
    start.maxEn = 500;
    start.languageEnglish = text::IsEnglish();
    start.weaponTable = kDefaultWeaponTable;
    start.weapon1Type = weapon1;
    start.weapon2Type = weapon2;
    start.net = &net;
    ASSERT_TRUE(Battle().Start(start));
    Battle().orders = BattleOrders{};
    sceneSwitchInProgress.store(1);
    scene = std::make_unique<SceneBattle>();
    // Drops whatever starting the battle sent, so that net.sent holds only replies to the test's
    // own messages.
    net.Clear();
}

void BattleSceneTest::Enter(int index, const std::string& name, int weapon1, int weapon2) {
    protocol::MemberInfo info;
    info.index = static_cast<uint8_t>(index);
    info.name = name;
    info.atk = 30;
    info.def = 20;
    info.spd = 50;
    info.weapon1 = static_cast<uint8_t>(weapon1);
    info.weapon2 = static_cast<uint8_t>(weapon2);
    Deliver(info);
}

void BattleSceneTest::Spawn(int participant, int slot, int count, int x, int y, int heading) {
    Deliver(protocol::UnitCreated{static_cast<uint8_t>(participant), static_cast<uint8_t>(slot),
                                  static_cast<uint16_t>(count)});
    // The course follows the creation because it refers to an existing unit. Its destination
    // equals its position and its speed factor is 0, so the unit stays put.
    protocol::Course course;
    course.owner = static_cast<uint8_t>(participant);
    course.unit = static_cast<uint8_t>(slot);
    course.x = course.destinationX = static_cast<uint16_t>(x);
    course.y = course.destinationY = static_cast<uint16_t>(y);
    course.heading = static_cast<uint16_t>(heading);
    course.speedFactor = 0;
    Deliver(course);
}

void BattleSceneTest::RunFrame() {
    Frame();
    frameTime.store(frameTime.load() + 16);
    scene->Update();
    CGraphics::ClearDepth(2.0f);
    ASSERT_TRUE(CGraphics::BeginScene());
    scene->Draw();
    CGraphics::EndScene();
}

void BattleSceneTest::RightButton(bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    event.button.windowID = SDL_GetWindowID(engine::GetSdlWindow());
    // SDL copies the event into its queue, so the local may go; the scene sees the click in a
    // later RunFrame.
    SDL_PushEvent(&event);
}

// False means either a hidden unit or no unit in that slot.
bool BattleSceneTest::Visible(int participant, int slot) {
    BattleLock guard(Battle().lock);
    const CUnit* unit = Battle().UnitAt(participant, slot);
    return unit != nullptr && unit->visible;
}

void BattleSceneTest::Screenshot(const std::string& name) {
    CGraphics::RequestScreenshot(name);
    CGraphics::Present();
}

}  // namespace skarn::test
