#pragma once

#include <memory>

#include "client/ui/ui.h"

namespace skarn::client {

class LabelAtlas;

// A drop-down list whose item list opens above the box; state is the selected item's index. A click
// on an item is consumed, so nothing updated after the list in that frame sees it.
class UIDropList : public UI {
public:
    static constexpr int kBoxHeight = 18;
    static constexpr int kItemHeight = 14;
    static constexpr int kItemAtlasSize = 256;

    UIDropList(UI* parent, int x, int y, int width);
    ~UIDropList();
    UIDropList(const UIDropList&) = delete;
    UIDropList& operator=(const UIDropList&) = delete;

    // False (nothing added) for an empty text or a full atlas.
    bool AddItem(const char* text, uint32_t colour);
    int ItemCount() const { return itemCount; }

    void Update();
    void Draw() const;

    // Item k in cell k, drawn in the colour it was added with.
    std::unique_ptr<LabelAtlas> items;
    int itemCount = 0;
    // The item under the cursor while the list is open.
    int hoverItem = 0;
    bool open = false;

private:
    // Top of the item list's rectangle (its bottom is the box's top).
    int ListTop() const;
};

}  // namespace skarn::client
