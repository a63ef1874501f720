/*
 * Shows the selected item in a box and, while open, all items in a list above it. Clicking the box
 * toggles the list; clicking an item stores its index in state and closes it. Update's hit test
 * and Draw's highlight work out rows from the same offsets, so these must change together.
 */
#include "client/ui/ui_drop_list.h"

#include "client/battle/label_atlas.h"
#include "client/shell/scene.h"
#include "client/ui/ui_draw.h"
#include "engine/graphics/primitive.h"
#include "engine/input/input.h"

namespace skarn::client {

using engine::CPrimitive;
using engine::kBlendAlpha;

namespace {

constexpr uint32_t kHoverRow = 0xff808080;
constexpr int kListMargin = 4;
// The two pixels above the first item count as item 0; the bottom two rows belong to no item.
constexpr int kFirstItemOffset = 2;
constexpr int kTextInset = 3;
constexpr int kHoverRowHeight = 15;

}  // namespace

UIDropList::UIDropList(UI* parent, int x, int y, int width)
    : UI(parent, x, y, width, kBoxHeight),
      items(std::make_unique<LabelAtlas>(kItemHeight, kItemAtlasSize, 1)) {}

// Defined here because the header only declares LabelAtlas, and deleting it through unique_ptr
// needs the full type.
UIDropList::~UIDropList() = default;

bool UIDropList::AddItem(const char* text, uint32_t colour) {
    // A failed add leaves itemCount alone, so item indices and atlas cells stay in step.
    if (items->Add(text, colour, -1) < 0) {
        return false;
    }
    ++itemCount;
    return true;
}

int UIDropList::ListTop() const {
    // Five items put the list's top 5 * 14 + 4 = 74 pixels above the box.
    return AbsoluteY() - itemCount * kItemHeight - kListMargin;
}

void UIDropList::Update() {
    if (ContainsCursor()) {
        if (LeftButton(CInput::kPressed)) {
            open = !open;
        }
        return;
    }
    if (!open) {
        return;
    }
    const CInput& input = GameInput();
    const int left = AbsoluteX();
    const int top = AbsoluteY();
    const int cursorX = input.GetMouseX();
    const int cursorY = input.GetMouseY();
    if (left <= cursorX && cursorX < left + width && ListTop() <= cursorY &&
        cursorY < top - kFirstItemOffset) {
        // Taken from the cursor before the press is looked at, so a click selects the item under the
        // cursor even when the cursor reached it within the same frame.
        hoverItem = (cursorY - (top - itemCount * kItemHeight - kFirstItemOffset)) / kItemHeight;
        if (LeftButton(CInput::kPressed)) {
            if (hoverItem >= 0) {
                state = hoverItem;
            }
            open = false;
            GameInput().SetConsumed();
        }
    }
}

void UIDropList::Draw() const {
    const int left = AbsoluteX();
    const int top = AbsoluteY();
    CPrimitive::Begin(kBlendAlpha);
    ui_draw::FramedBox(Rect{left, top, left + width, top + height}, ui_draw::kWhite);
    CPrimitive::End();
    items->Begin();
    items->DrawLabel(left + kTextInset, top + kTextInset, ui_draw::kDepth, state, LabelAtlas::kAlignLeft);
    items->End();
    if (!open) {
        return;
    }
    CPrimitive::Begin(kBlendAlpha);
    ui_draw::FramedBox(Rect{left, ListTop(), left + width, top}, ui_draw::kWhite);
    if (hoverItem >= 0) {
        // Same row start as in Update: in that example item 0 is highlighted from y 56, and its
        // text block starts one pixel lower.
        const int rowTop = top + (hoverItem - itemCount) * kItemHeight - kFirstItemOffset;
        CPrimitive::FillBox(Rect{left + 1, rowTop, left + width, rowTop + kHoverRowHeight}, kHoverRow);
    }
    CPrimitive::End();
    items->Begin();
    items->DrawBlock(left + kTextInset, top - itemCount * kItemHeight - 1, ui_draw::kDepth, 0, itemCount);
    items->End();
}

}  // namespace skarn::client
