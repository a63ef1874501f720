#pragma once

#include "client/ui/ui.h"

namespace skarn::client {

// A radio-style image button of a group that shares one variable: it is selected while the variable
// holds its value. state is 1 in the frame in which it was clicked. A hidden one is not clickable.
class UIRadio : public UI {
public:
    // A null text gives no label.
    UIRadio(UI* parent, int x, int y, int value, int* target, const char* text, int srcX, int srcY, int width,
            int height);
    ~UIRadio();
    UIRadio(const UIRadio&) = delete;
    UIRadio& operator=(const UIRadio&) = delete;

    void Update();
    void Draw() const;
    bool Selected() const { return *target == value; }

    int value;
    int* target;
    int srcX;
    int srcY;
    // Cell of the label in the UI atlas, -1 for none.
    int label;
};

}  // namespace skarn::client
