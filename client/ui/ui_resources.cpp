/*
 * Owns the shared drawing objects of the UI through three global pointers, which are set and
 * cleared together here. The label functions test the atlas pointer first, so a widget built or
 * destroyed while the resources are absent gets cell -1 or no action instead of a null access.
 */
#include "client/ui/ui_resources.h"

#include "client/battle/label_atlas.h"
#include "client/ui/ui_draw.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"

namespace skarn::client {

using engine::kBlendAlpha;

CTexture* uiTexture = nullptr;
CSprite* uiSprite = nullptr;
LabelAtlas* uiLabels = nullptr;

void CreateUiResources(const char* picture) {
    // A repeated call replaces the old set; without this the previous objects would lose their
    // last pointer here.
    ReleaseUiResources();
    uiTexture = CTexture::CreateFromFile(picture, ui_resources::kColourKey, false);
    uiSprite = CSprite::Create(ui_resources::kBatchQuads, ui_draw::kOneStage, kBlendAlpha);
    // The batch uses the texture from here on, which is why the release lets go of the batch
    // first.
    uiSprite->SetTexture(uiTexture, 0);
    uiLabels = new LabelAtlas(ui_resources::kLabelCellHeight, ui_resources::kLabelAtlasSize,
                              ui_resources::kLabelColumns);
}

void ReleaseUiResources() {
    delete uiLabels;
    uiLabels = nullptr;
    if (uiSprite != nullptr) {
        uiSprite->Release();
        uiSprite = nullptr;
    }
    if (uiTexture != nullptr) {
        uiTexture->Release();
        uiTexture = nullptr;
    }
}

int AddUiLabel(const char* text, uint32_t colour) {
    return uiLabels == nullptr ? -1 : uiLabels->Add(text, colour, -1);
}

void RemoveUiLabel(int cell) {
    if (uiLabels != nullptr) {
        uiLabels->Remove(cell);
    }
}

void DrawUiLabel(int x, int y, int cell, int align) {
    if (uiLabels != nullptr) {
        uiLabels->DrawLabel(x, y, ui_draw::kDepth, cell, align);
    }
}

}  // namespace skarn::client
