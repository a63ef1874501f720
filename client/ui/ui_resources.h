#pragma once

// The picture, sprite batch and label atlas that every battle panel draws with. They live from the
// game's start-up to its shutdown, so widget images and label cells outlive every panel.

#include <cstdint>

namespace skarn::engine {
class CSprite;
class CTexture;
}  // namespace skarn::engine

namespace skarn::client {

using engine::CSprite;
using engine::CTexture;

class LabelAtlas;

namespace ui_resources {
inline constexpr char kPicture[] = "img/ui.bmp";
inline constexpr uint32_t kColourKey = 0xFFFFFFFF;
inline constexpr int kBatchQuads = 32;
inline constexpr int kLabelCellHeight = 12;
inline constexpr int kLabelAtlasSize = 256;
inline constexpr int kLabelColumns = 2;
}  // namespace ui_resources

// Null outside CreateUiResources .. ReleaseUiResources.
extern CTexture* uiTexture;
extern CSprite* uiSprite;
extern LabelAtlas* uiLabels;

// The picture path is relative to the program folder.
void CreateUiResources(const char* picture = ui_resources::kPicture);
// Label cells of the UI atlas: -1 for no text or a full atlas; drawing and removing -1 do nothing.
int AddUiLabel(const char* text, uint32_t colour);
void RemoveUiLabel(int cell);
// Queues the label between the atlas's Begin and End (LabelAtlas alignment).
void DrawUiLabel(int x, int y, int cell, int align);
// Releases in reverse order: atlas, batch, texture.
void ReleaseUiResources();

}  // namespace skarn::client
