/*
 * Wraps the virtual contents methods in the steps that all panels share, skipping both while the
 * panel is hidden.
 */
#include "client/ui/ui_dialog.h"

#include "client/battle/label_atlas.h"
#include "client/ui/ui_draw.h"
#include "client/ui/ui_resources.h"
#include "engine/graphics/primitive.h"
#include "engine/sprite/sprite.h"

namespace skarn::client {

using engine::CPrimitive;
using engine::kBlendAlpha;

void UIDialog::Update() {
    if (visible) {
        UpdateContents();
    }
}

void UIDialog::Draw() {
    if (!visible) {
        return;
    }
    CPrimitive::Begin(kBlendAlpha);
    if (!frameless) {
        ui_draw::FramedBox(Rect{x, y, x + width, y + height}, ui_draw::kPanelFill);
    }
    CPrimitive::End();
    // Without the shared atlas and batch the contents are still drawn, just outside any queueing.
    if (uiLabels == nullptr || uiSprite == nullptr) {
        DrawContents();
        return;
    }
    uiLabels->Begin();
    uiSprite->Reset();
    DrawContents();
    // Images are rendered before the atlas is ended, which keeps labels above them.
    uiSprite->Render();
    uiLabels->End();
}

}  // namespace skarn::client
