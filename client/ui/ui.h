#pragma once

namespace skarn::client {

// The rectangle that every battle panel and widget is: a position relative to its parent, a size, a
// widget-specific state and a visible flag.

class UI {
public:
    UI(UI* parent, int x, int y, int width, int height)
        : parent(parent), x(x), y(y), width(width), height(height) {}

    // The sums of x and y over this element and its ancestors.
    int AbsoluteX() const;
    int AbsoluteY() const;
    bool ContainsCursor() const;

    UI* parent;
    int x;
    int y;
    int width;
    int height;
    int state = 0;
    bool visible = true;
};

// The left mouse button is in the state this frame and the click is not consumed.
bool LeftButton(int keyState);

}  // namespace skarn::client
