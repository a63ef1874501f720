#pragma once

// A sprite batch: textured rectangles collected for a frame and drawn with one call.

#include <cstdint>
#include <vector>

#include "engine/graphics/list_base.h"
#include "engine/graphics/quad_batch.h"
#include "engine/graphics/texture.h"

namespace skarn::engine {

// A vertex as staged: position, reciprocal w, ARGB colour and (u, v) for each of four stages.
struct SpriteVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t colour = 0;
    float u[4] = {};
    float v[4] = {};
};

class CSprite : public CListBase, public IQuadBatch {
public:
    static constexpr int kMaxStages = 4;
    static constexpr float kMaxDepth = 65535.0f;

    // Capacity is two triangles a quad; stages 0..4. Never null.
    static CSprite* Create(int quads, int stages, int blendMode, ProgressCallback progress = nullptr);
    ~CSprite() override;

    // Appends the triangle (clipped when clipping is on); 0 when nothing was added.
    virtual int AddTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                            float sortKey);
    // Copies the staged vertices into the device buffer.
    virtual void Flush();
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    // Holds a reference to a loaded texture; an unloaded one leaves the stage empty.
    virtual void SetTexture(CTexture* texture, int stage);
    int DrawRect(const Rect& destination, float depth, const Rect* sources, uint32_t colour,
                 int stages) override;
    int DrawRectRotated(const Rect& destination, float depth, const Rect* sources, uint32_t colour, int angle,
                        int centreX, int centreY, int stages) override;
    // Draws what was added since the last Reset; does nothing without a device.
    virtual void Render();
    // Null turns clipping off.
    virtual void SetClip(const Rect* clip);
    virtual int Reset();

    int GetTriangleCount() const { return triangleCount_; }
    int GetCapacity() const { return capacity_; }
    int GetVertexSize() const { return vertexSize_; }
    CTexture* GetTexture(int stage) const;
    // The staged vertex, stages beyond the batch's left 0.
    SpriteVertex GetVertex(int index) const;
    // Triangles handed to the device since creation (a Render adds its count).
    int GetRenderedTriangleCount() const { return renderedTriangles_; }
    bool HasDeviceBuffer() const { return vertexBuffer_ != 0; }

private:
    CSprite() = default;
    void CreateDeviceBuffer();
    void StageTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c);
    void MapTextureCoordinates(const Rect* sources, int stages, float inset);

    CTexture* textures_[kMaxStages] = {};
    unsigned vertexBuffer_ = 0;
    int blendMode_ = 0;
    int triangleCount_ = 0;
    int capacity_ = 0;
    int stageCount_ = 0;
    int vertexSize_ = 20;
    size_t stagedBytes_ = 0;
    std::vector<uint8_t> staging_;
    bool clipping_ = false;
    Rect clip_{};
    // Texture coordinates of the corners (left, top, right, bottom) by stage; kept between calls.
    float uLeft_[kMaxStages] = {};
    float vTop_[kMaxStages] = {};
    float uRight_[kMaxStages] = {};
    float vBottom_[kMaxStages] = {};
    int renderedTriangles_ = 0;
};

}  // namespace skarn::engine
