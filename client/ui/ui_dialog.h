#pragma once

#include "client/ui/ui.h"

namespace skarn::client {

// A battle panel: polled and drawn once a frame by its owner while visible. Images and labels that the
// contents queue on the shared UI batch and atlas are drawn together after the contents, above what
// the contents draw directly.
class UIDialog : public UI {
public:
    UIDialog(int x, int y, int width, int height) : UI(nullptr, x, y, width, height) {}
    virtual ~UIDialog() = default;
    UIDialog(const UIDialog&) = delete;
    UIDialog& operator=(const UIDialog&) = delete;

    void Update();
    void Draw();

    // False: the panel's background and frame are drawn.
    bool frameless = false;

protected:
    virtual void UpdateContents() = 0;
    virtual void DrawContents() = 0;
};

}  // namespace skarn::client
