/*
 * Checks that mouse input still hits the right spot when the window is larger than the picture
 * drawn in it. Each typed suite runs once per window size, and the size is set before the base
 * class starts the engine. Tests choose a point in picture coordinates, convert it to a window
 * point, push it as mouse input and check that the battle scene or a dialog reacts as it would
 * unscaled. Where the window has bars beside the picture, a click on them must do nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "client/scenes/lobby_dialog.h"
#include "client/scenes/title_dialog.h"
#include "client/shell/scene.h"
#include "client/ui/dlg_command.h"
#include "engine/app/platform.h"
#include "engine/dialog/dialog_attach.h"
#include "engine/dialog/dialog_host.h"
#include "engine/graphics/letterbox.h"
#include "engine/input/input.h"
#include "tests/client/battle_scene/battle_scene_fixture.h"
#include "tests/engine/dialog/dialog_driver.h"

namespace skarn::test {
namespace {

using engine::CApplication;
namespace dialog = engine::dialog;

struct WindowSize {
    int width;
    int height;
};

// The size is part of the type because the window is set up in static suite functions, which can't
// see a value parameter of a single test.
template <int Width, int Height>
struct Sized {
    static constexpr WindowSize kSize{Width, Height};
};
// Twice the picture, and a size whose scale is no whole number and leaves bars left and right.
using Sizes = testing::Types<Sized<1600, 1200>, Sized<1030, 700>>;

engine::PictureBox Box(const WindowSize& size) {
    return engine::FitPicture(kScreenWidth, kScreenHeight, size.width, size.height);
}

// The window point that lands on the picture point (the first window pixel of it).
engine::PicturePoint InWindow(const WindowSize& size, int x, int y) {
    const engine::PictureBox box = Box(size);
    // Rounds up, since the division back to picture points rounds down. With a 600-high picture
    // shown 700 high, y = 52 gives 60.67: window row 61 maps back to 52, but row 60 would map to
    // 51.
    return {box.left + (x * box.width + kScreenWidth - 1) / kScreenWidth,
            box.top + (y * box.height + kScreenHeight - 1) / kScreenHeight};
}

void ExpectWindowOfSize(const WindowSize& size) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(engine::GetSdlWindow(), &width, &height);
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
}

// A point on the bars, when the window has any.
std::optional<engine::PicturePoint> OnABar(const WindowSize& size) {
    // Takes the middle of the left or the top bar. At 1600 by 1200 the picture fills the window,
    // so there is no such point and callers skip their bar check.
    const engine::PictureBox box = Box(size);
    if (box.left > 0) {
        return engine::PicturePoint{box.left / 2, size.height / 2};
    }
    if (box.top > 0) {
        return engine::PicturePoint{size.width / 2, box.top / 2};
    }
    return std::nullopt;
}

template <typename Size>
class ScaledBattleTest : public BattleSceneTest {
protected:
    static void SetUpTestSuite() {
        // The size has to be set before the base suite starts the engine.
        CApplication::SetWindowSize(Size::kSize.width, Size::kSize.height);
        BattleSceneTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        BattleSceneTest::TearDownTestSuite();
        // Comes after the base teardown and takes the size back, so that the next suite doesn't
        // start with this one.
        CApplication::SetWindowSize(0, 0);
    }
    void Click(engine::PicturePoint at) {
        // Move, press and release each get a frame of their own, so the scene sees three separate
        // states and not a press and release merged into one.
        MoveMouse(at.x, at.y);
        RunFrame();
        Button(true, at.x, at.y);
        RunFrame();
        Button(false, at.x, at.y);
        RunFrame();
    }
};
TYPED_TEST_SUITE(ScaledBattleTest, Sizes);

TYPED_TEST(ScaledBattleTest, AClickCommandsTheSameFieldPointAsUnscaledAndABarClickDoesNothing) {
    const WindowSize size = TypeParam::kSize;
    ExpectWindowOfSize(size);
    // Members are reached through this-> because the base class depends on TypeParam, and the
    // compiler doesn't look up plain names there.
    this->StartScene(0, {"Blue", "Red", "Green"});
    this->Enter(0, "Me");
    this->Spawn(0, 0, 1000, 300, 300);
    this->net.Clear();
    this->scene->CommandDialog().selectedCommand = 4;
    this->Click(InWindow(size, 102, 52));
    auto courses = this->net.Courses();
    ASSERT_EQ(courses.size(), 1u);
    // The field point lies 42 beyond the picture point on both axes: 102 + 42 = 144 and 52 + 42 =
    // 94. Both window sizes must give the same numbers.
    EXPECT_EQ(courses[0].destinationX, 144);
    EXPECT_EQ(courses[0].destinationY, 94);
    EXPECT_EQ(client::GameInput().GetMouseX(), 102);
    EXPECT_EQ(client::GameInput().GetMouseY(), 52);

    // The far corner of the picture still maps inside it.
    this->MoveMouse(size.width - 1 - Box(size).left, size.height - 1 - Box(size).top);
    this->RunFrame();
    // In the doubled window, column 1599 belongs to picture column 799. The result must stay at
    // the last column and not reach kScreenWidth itself.
    EXPECT_EQ(client::GameInput().GetMouseX(), kScreenWidth - 1);
    EXPECT_EQ(client::GameInput().GetMouseY(), kScreenHeight - 1);

    if (const auto bar = OnABar(size)) {
        this->net.Clear();
        this->Click(*bar);
        EXPECT_TRUE(this->net.Courses().empty()) << "a press on a bar goes nowhere";
        EXPECT_FALSE(client::GameInput().Check(engine::CInput::kMouseLeft, engine::CInput::kReleased));
    }
}

template <typename Size>
class ScaledDialogTest : public OffscreenEngineTest {
protected:
    static void SetUpTestSuite() {
        CApplication::SetWindowSize(Size::kSize.width, Size::kSize.height);
        OffscreenEngineTest::SetUpTestSuite();
        // The host is attached only when the engine really started.
        if (started_) {
            dialog::AttachDialogHost();
        }
    }
    static void TearDownTestSuite() {
        // The host goes before the engine it was attached to.
        dialog::DetachDialogHost();
        OffscreenEngineTest::TearDownTestSuite();
        CApplication::SetWindowSize(0, 0);
    }
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        CGraphics::EndScene();
        clicked.clear();
    }

    static intptr_t Record(dialog::Handle, uint32_t message, uintptr_t wParam, intptr_t) {
        // A command carries the notification in the high word and the control's id in the low
        // word. Other notifications are ignored, so the list holds clicks only.
        if (message == dialog::kCommand && dialog::HighWord(wParam) == dialog::kClicked) {
            clicked.push_back(dialog::LowWord(wParam));
        }
        return 0;
    }

    // Clicks the control's centre through the window, as a user would; which controls were clicked.
    std::vector<int> ClickThroughWindow(dialog::Handle shown, int id) {
        float x = 0;
        float y = 0;
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. When it fails,
        // the click goes ahead with whatever x and y hold.
        EXPECT_TRUE(ControlCentre(shown, id, x, y));
        const engine::PicturePoint at = InWindow(Size::kSize, static_cast<int>(x), static_cast<int>(y));
        PushMouse(SDL_MOUSEMOTION, static_cast<float>(at.x), static_cast<float>(at.y));
        DialogFrames(2);
        PushMouse(SDL_MOUSEBUTTONDOWN, static_cast<float>(at.x), static_cast<float>(at.y));
        DialogFrame();
        PushMouse(SDL_MOUSEBUTTONUP, static_cast<float>(at.x), static_cast<float>(at.y));
        DialogFrames(2);
        return clicked;
    }

    // Static because Record is a plain callback without a fixture pointer. The list outlives each
    // test, so it is emptied in SetUp and again before every click that is checked.
    static inline std::vector<int> clicked;
};
TYPED_TEST_SUITE(ScaledDialogTest, Sizes);

TYPED_TEST(ScaledDialogTest, TitleAndLobbyButtonsTakeClicksWhereTheyAreShown) {
    ExpectWindowOfSize(TypeParam::kSize);
    namespace title = client::title_dialog;
    namespace lobby = client::lobby_dialog;
    const struct {
        dialog::DialogTemplate layout;
        int button;
    } cases[] = {{title::Template(), title::kConnectButton}, {lobby::Template(), lobby::kSaveChatLog}};
    for (const auto& c : cases) {
        this->clicked.clear();
        const dialog::Handle shown =
            dialog::DialogHost().Create(c.layout, dialog::kNoDialog, this->Record, 0);
        // Compares the whole list, so a second click or a click on a neighbouring control fails as
        // well.
        EXPECT_EQ(this->ClickThroughWindow(shown, c.button), std::vector<int>{c.button});
        if (const auto bar = OnABar(TypeParam::kSize)) {
            this->clicked.clear();
            PushClick(static_cast<float>(bar->x), static_cast<float>(bar->y));
            DialogFrames(3);
            EXPECT_TRUE(this->clicked.empty());
        }
        dialog::DialogHost().Destroy(shown);
        // One more frame after the removal, before the next dialog is created.
        DialogFrames(1);
    }
}

}  // namespace
}  // namespace skarn::test
