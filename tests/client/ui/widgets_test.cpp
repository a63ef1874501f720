/*
 * Checks buttons, drop lists and radios by feeding them mouse events and reading their state, and
 * the radio's drawing by comparing queued vertices. Each step queues events, calls Frame and then
 * updates the widgets, since a widget sees the input of the current frame only. Order among
 * widgets matters: one updated earlier can consume a click before a later one sees it. Drawing is
 * judged by position and texture coordinates on the shared uiSprite batch, which the tests reset
 * around each draw so that nothing queued earlier is mixed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/scene.h"
#include "client/ui/ui_button.h"
#include "client/ui/ui_drop_list.h"
#include "client/ui/ui_radio.h"
#include "client/ui/ui_resources.h"
#include "engine/input/input.h"
#include "engine/sprite/sprite.h"
#include "tests/client/ui/ui_fixture.h"

namespace skarn::client {

using engine::Rect;
using engine::SpriteVertex;

namespace {

using skarn::test::UiTest;
using WidgetTest = UiTest;

// Button at (100, 100), 48 x 24.
constexpr int kInsideX = 120;
constexpr int kInsideY = 110;
constexpr int kOutsideX = 300;
constexpr int kOutsideY = 300;

// One press and release, each with its own position, and whether the button has to report a click
// for the pair.
struct PressCase {
    const char* name;
    int pressX, pressY, releaseX, releaseY;
    bool clicked;
};

TEST_F(WidgetTest, AButtonClicksOnlyWhenPressedAndReleasedInside) {
    const PressCase cases[] = {
        {"inside to inside", kInsideX, kInsideY, kInsideX + 10, kInsideY, true},
        {"inside, dragged out", kInsideX, kInsideY, kOutsideX, kOutsideY, false},
        {"outside, released inside", kOutsideX, kOutsideY, kInsideX, kInsideY, false},
    };
    for (const PressCase& c : cases) {
        UIButton button(nullptr, 100, 100, "OK", 0, 0, 48, 24);
        int clickedFrames = 0;
        auto update = [&] {
            button.Update();
            // Counts frames rather than noting a flag, so a click that is reported twice fails as
            // well.
            clickedFrames += button.state == UIButton::kClicked ? 1 : 0;
        };
        Button(true, c.pressX, c.pressY);
        Frame();
        update();
        Button(true, c.releaseX, c.releaseY);  // moves while held
        MoveMouse(c.releaseX, c.releaseY);
        Frame();
        update();
        Button(false, c.releaseX, c.releaseY);
        Frame();
        update();
        // One more frame without events shows that the click does not last, and that a drag leaves
        // the button unarmed.
        Frame();
        update();
        EXPECT_EQ(clickedFrames, c.clicked ? 1 : 0) << c.name;
        EXPECT_FALSE(button.armed) << c.name;
    }
}

TEST_F(WidgetTest, AButtonGoesHoverArmedHeldClickedForOneFrameThenHover) {
    UIButton button(nullptr, 100, 100, nullptr, 0, 0, 48, 24);
    MoveMouse(kInsideX, kInsideY);
    Frame();
    button.Update();
    EXPECT_EQ(button.state, UIButton::kHover);
    Button(true, kInsideX, kInsideY);
    Frame();
    button.Update();
    EXPECT_TRUE(button.armed);
    EXPECT_EQ(button.state, UIButton::kHover) << "the press frame leaves the state as it was";
    // The held state comes one frame after the press, so this frame without new events is needed
    // to reach it.
    Frame();
    button.Update();
    EXPECT_EQ(button.state, UIButton::kHeldDown);
    Button(false, kInsideX, kInsideY);
    Frame();
    button.Update();
    EXPECT_EQ(button.state, UIButton::kClicked);
    Frame();
    button.Update();
    EXPECT_EQ(button.state, UIButton::kHover);
    // The cursor is still over the button here, so it is the hiding alone that takes it from hover
    // to idle.
    button.visible = false;
    Frame();
    button.Update();
    EXPECT_EQ(button.state, UIButton::kIdle);
}

// A list at (100, 300) with three items: the list spans y 254..299, item k from 256 + 14k.
class DropListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* item : {"one", "two", "three"}) {
            ASSERT_TRUE(list.AddItem(item, 0xff000000));
        }
    }
    void UpdateAll() {
        // The list has to come first: it lies over the radio and must consume the click before the
        // radio looks at it.
        list.Update();
        below.Update();
    }

    UIDropList list{nullptr, 100, 300, 140};
    int target = 0;
    // A widget updated after the list, lying under item 1.
    UIRadio below{nullptr, 100, 270, 7, &target, nullptr, 0, 136, 140, 14};
};

TEST_F(DropListTest, AnItemClickSelectsClosesAndIsConsumed) {
    // An empty text is refused and adds no row, so the count stays at the three items of SetUp.
    EXPECT_FALSE(list.AddItem("", 0xff000000));
    EXPECT_EQ(list.ItemCount(), 3);
    Click(150, 308, [&] { UpdateAll(); });
    ASSERT_TRUE(list.open);
    // The cursor reaches item 1 and presses within one frame.
    Button(true, 150, 277);
    Frame();
    UpdateAll();
    // Item 1 covers y 270 to 283 (256 + 14 up to 256 + 27), so the press at 277 falls on it. The
    // radio covers the same rows and would set target to 7 if the click got through.
    EXPECT_EQ(list.state, 1);
    EXPECT_FALSE(list.open);
    EXPECT_EQ(target, 0) << "the widget updated later did not see the click";
    EXPECT_TRUE(GameInput().IsConsumed());
    // The release must not reach the radio either, although the list above it is closed by now.
    Button(false, 150, 277);
    Frame();
    UpdateAll();
    EXPECT_EQ(target, 0);
}

TEST_F(DropListTest, TheBoxTogglesAndAClickElsewhereLeavesTheListOpen) {
    Click(150, 308, [&] { UpdateAll(); });
    ASSERT_TRUE(list.open);
    // Only an item or the box itself closes the list, so the press and release far away from both
    // must change nothing.
    Click(500, 500, [&] { UpdateAll(); });
    EXPECT_TRUE(list.open);
    // Two pixels above item 0 still count as item 0.
    MoveMouse(150, 255);
    Frame();
    UpdateAll();
    EXPECT_EQ(list.hoverItem, 0);
    Click(150, 308, [&] { UpdateAll(); });
    EXPECT_FALSE(list.open);
    EXPECT_EQ(list.state, 0);
}

// What a draw queued on the UI batch: position and texture coordinates of each vertex.
std::vector<std::vector<float>> QueuedVertices() {
    std::vector<std::vector<float>> vertices;
    // The batch holds plain triangles of three vertices each, so a rectangle made of two triangles
    // gives six entries.
    for (int i = 0; i < uiSprite->GetTriangleCount() * 3; ++i) {
        const SpriteVertex vertex = uiSprite->GetVertex(i);
        vertices.push_back({vertex.x, vertex.y, vertex.u[0], vertex.v[0]});
    }
    return vertices;
}

// The vertices of one image frame drawn at the rectangle.
std::vector<std::vector<float>> FrameVertices(const Rect& destination, int srcX, int srcY, int frame) {
    // Empties the batch before and after, so the result holds this one rectangle. Whatever the
    // caller had queued is lost and must have been copied out before.
    uiSprite->Reset();
    const int width = destination.right - destination.left;
    const int height = destination.bottom - destination.top;
    // Frames lie below one another in the image, each as high as the destination. For a 12 x 12
    // radio at source y 136, frame 2 covers y 160 to 172.
    const Rect source{srcX, srcY + frame * height, srcX + width, srcY + (frame + 1) * height};
    uiSprite->DrawRect(destination, 0.0f, &source, 0xffffffff, 1);
    auto vertices = QueuedVertices();
    uiSprite->Reset();
    return vertices;
}

TEST_F(WidgetTest, AHiddenRadioIsNeitherDrawnNorClickable) {
    int target = 1;
    UIRadio radio(nullptr, 200, 200, 2, &target, nullptr, 12, 136, 12, 12);
    radio.visible = false;
    Click(205, 205, [&] { radio.Update(); });
    // The click fell inside the radio's rectangle, so target would be 2 had the hidden radio taken
    // it.
    EXPECT_EQ(target, 1);
    uiSprite->Reset();
    radio.Draw();
    EXPECT_EQ(uiSprite->GetTriangleCount(), 0);
    radio.visible = true;
    Button(true, 205, 205);
    Frame();
    radio.Update();
    // The press alone selects: target and state change before the button is released, unlike a
    // button, which waits for the release. State 1 then ends with the release, while the selection
    // stays.
    EXPECT_EQ(target, 2);
    EXPECT_EQ(radio.state, 1);
    Button(false, 205, 205);
    Frame();
    radio.Update();
    EXPECT_EQ(radio.state, 0);
}

TEST_F(WidgetTest, ARadioShowsASelectionMadeByOtherCode) {
    ASSERT_TRUE(uiTexture->IsLoaded());
    int target = 1;
    UIRadio radio(nullptr, 200, 200, 2, &target, nullptr, 12, 136, 12, 12);
    const Rect at{200, 200, 212, 212};
    MoveMouse(400, 400);
    Frame();
    // Returns a copy of the vertices. The compiler may evaluate the two sides of a comparison in
    // either order, and since both reset the batch first and return copies, either order gives the
    // same result.
    auto drawn = [&] {
        uiSprite->Reset();
        radio.Draw();
        return QueuedVertices();
    };
    EXPECT_EQ(drawn(), FrameVertices(at, 12, 136, 0));
    // Written straight to the variable, with no Update of the radio in this test. Draw must
    // therefore compare the target with its own value 2 each time.
    target = 2;
    EXPECT_EQ(drawn(), FrameVertices(at, 12, 136, 2)) << "selected";
    MoveMouse(205, 205);
    // Only the input is updated, so the hover picture depends on Draw looking at the cursor
    // itself.
    Frame();
    EXPECT_EQ(drawn(), FrameVertices(at, 12, 136, 3)) << "selected with hover";
    // The last comparison may have ended with the radio's own draw still queued, and the batch is
    // shared with later tests.
    uiSprite->Reset();
}

}  // namespace

}  // namespace skarn::client
