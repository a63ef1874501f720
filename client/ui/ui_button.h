#pragma once

#include "client/ui/ui.h"

namespace skarn::client {

// A push button: state 0 idle, 1 cursor over it, 3 held down, 4 clicked (for exactly one frame).
class UIButton : public UI {
public:
    static constexpr int kIdle = 0;
    static constexpr int kHover = 1;
    static constexpr int kHeldDown = 3;
    static constexpr int kClicked = 4;

    // A null text gives no label.
    UIButton(UI* parent, int x, int y, const char* text, int srcX, int srcY, int width, int height);
    ~UIButton();
    UIButton(const UIButton&) = delete;
    UIButton& operator=(const UIButton&) = delete;

    void Update();
    void Draw() const;

    // The left button went down inside and has not been released yet.
    bool armed = false;
    int srcX;
    int srcY;
    // Cell of the label in the UI atlas, -1 for none.
    int label;
};

}  // namespace skarn::client
