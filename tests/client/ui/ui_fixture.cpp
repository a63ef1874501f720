/*
 * Sets up the engine, font and UI images once per suite, and a clean input state and a started
 * battle for each test. The input helpers only queue SDL events; nothing reaches the game until
 * Frame pumps the queue and updates the input, so several helpers called before one Frame arrive
 * in the same frame. Battle, the input object and the text input outlive a test, which is why
 * SetUp and TearDown put them back by hand.
 */
#include "tests/client/ui/ui_fixture.h"
#include "common/text/text_table.h"

#include "client/battle/player.h"
#include "client/shell/game_main.h"
#include "client/shell/scene.h"
#include "client/ui/ui_resources.h"
#include "engine/app/platform.h"
#include "engine/font/font.h"
#include "engine/input/input.h"
#include "engine/input/text_input.h"
#include "tests/support/sdl_events.h"

namespace skarn::test {
using client::Battle;
using client::BattleOrders;
using client::BattleStart;
using client::BattleView;
using client::CreateUiResources;
using client::GameInit;
using client::GameInput;
using client::kDefaultWeaponTable;
using client::ReleaseUiResources;
using client::textFont;
using engine::CFont;
using engine::CTextInput;

void UiTest::SetUpTestSuite() {
    GameInit();
    OffscreenEngineTest::SetUpTestSuite();
    textFont = CFont::Create("MS Gothic", 16, false, false);
    CreateUiResources(SKARN_BIN_DIR "/img/ui.bmp");
}

void UiTest::TearDownTestSuite() {
    // The UI resources and the font go before the engine they were created on, the reverse of the
    // set-up. Clearing the pointer leaves no released font behind for the next suite.
    ReleaseUiResources();
    if (textFont != nullptr) {
        textFont->Release();
        textFont = nullptr;
    }
    OffscreenEngineTest::TearDownTestSuite();
}

void UiTest::SetUp() {
    OffscreenEngineTest::SetUp();
    // Tests that draw begin their own scene, so none may stay open from the base set-up.
    CGraphics::EndScene();
    CGraphics::SetClientStartState();
    text::SetLanguage(text::Language::kJapanese);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    // Releases keys that an earlier test may have left down, since the input state carries over.
    for (const SDL_Scancode key : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LSHIFT,
                                   SDL_SCANCODE_X, SDL_SCANCODE_Z, SDL_SCANCODE_1, SDL_SCANCODE_RETURN}) {
        Key(key, false);
    }
    // The release happens in the far corner, away from the widgets the tests place.
    Button(false, 799, 599);
    CTextInput::Detach();
    // The first frame takes in the releases. The second has no events, so the test starts without
    // key or button changes pending.
    Frame();
    Frame();
    StartBattle();
}

void UiTest::TearDown() {
    CTextInput::Detach();
    // The recorder is a member of this fixture and dies with it, while the battle lives on and
    // would keep a dangling pointer.
    Battle().net = nullptr;
}

void UiTest::StartBattle(const std::vector<std::string>& teamNames) {
    BattleStart start;
    start.channelName = "Channel";
    // Stops at the shorter of the two lists: surplus names are dropped, and teams without a name
    // keep the default of BattleStart.
    for (size_t team = 0; team < start.teamNames.size() && team < teamNames.size(); ++team) {
        start.teamNames[team] = teamNames[team];
    }
    start.maxEn = 500;
    start.weaponTable = kDefaultWeaponTable;
    start.net = &net;
    ASSERT_TRUE(Battle().Start(start));
    Battle().view = BattleView{};
    Battle().orders = BattleOrders{};
    Battle().me->EnterBattle("Me", 30, 30, 50, start.weapon1Type, start.weapon2Type);
    Battle().me->SpawnUnit(0, 1000);
}

void UiTest::Push(SDL_Event event) {
    // SDL keeps the window ID at the same place in the key, mouse, wheel, text and window events,
    // so writing it through the key member serves all that are pushed here.
    event.key.windowID = SDL_GetWindowID(engine::GetSdlWindow());
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
    // an error.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void UiTest::Frame() {
    engine::PumpMessages();
    GameInput().Update();
}

void UiTest::MoveMouse(int x, int y) {
    Push(MouseMotionEvent(x, y));
}

void UiTest::Button(bool down, int x, int y) {
    Push(MouseButtonEvent(SDL_BUTTON_LEFT, down, x, y, 1));
}

void UiTest::Key(SDL_Scancode scancode, bool down, Uint16 modifiers) {
    Push(KeyEvent(SDL_GetKeyFromScancode(scancode), scancode, modifiers, down));
}

void UiTest::Tap(SDL_Scancode scancode, Uint16 modifiers) {
    Key(scancode, true, modifiers);
    Key(scancode, false, modifiers);
}

void UiTest::Type(const char* utf8) {
    Push(TextInputEvent(utf8));
}

void UiTest::TypeKeys(const char* ascii) {
    for (; *ascii != '\0'; ++ascii) {
        // SDL names a letter key by its lower-case character, so an upper-case letter finds no key
        // here. No Shift is sent either.
        Tap(SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(*ascii)));
    }
}

void UiTest::Wheel(int notches) {
    Push(WheelEvent(notches));
}

void UiTest::Compose(const char* utf8, int start, int length) {
    Push(CompositionEvent(utf8, start, length));
}

}  // namespace skarn::test
