/*
 * Collects triangles in system memory and draws them with one device call. DrawRect and
 * DrawRectRotated turn a rectangle into four corners and pass two triangles to AddTriangle, which
 * shifts them, clips them and checks the capacity before StageTriangle packs them into staging_.
 * Render uploads the staged bytes through Flush, sets blend mode and textures, and draws; it does
 * not empty the batch, so Reset has to come before the next frame's triangles. Staged data and
 * texture references live apart from the GL buffer, which can be lost and made again without
 * changing them.
 */
#include "engine/sprite/sprite.h"

#include <algorithm>
#include <cstring>

#include "common/debug/assert.h"
#include "common/math/cmath.h"
#include "engine/graphics/gl_device.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"
#include "engine/sprite/triangle_clipper.h"

namespace skarn::engine {

namespace {

using skarn::engine::GlDevice;

constexpr size_t kStagingGranule = 4096;
// Maps depths 0..65535 to z from 0 to 65535/65536, just under 1; depth 32768 becomes 0.5.
constexpr float kDepthScale = 1.0f / 65536.0f;

}  // namespace

CSprite* CSprite::Create(int quads, int stages, int blendMode, ProgressCallback progress) {
    auto* sprite = new CSprite;
    CGraphics::SpriteBatches().InsertHead(sprite);
    if (progress != nullptr) {
        progress(0);
    }
    sprite->capacity_ = 2 * std::max(quads, 0);
    sprite->stageCount_ = std::clamp(stages, 0, kMaxStages);
    sprite->vertexSize_ = skarn::engine::VertexBytes(sprite->stageCount_);
    sprite->blendMode_ = blendMode;
    const size_t bytes =
        static_cast<size_t>(sprite->vertexSize_) * static_cast<size_t>(sprite->capacity_) * 3;
    // Rounded up to whole granules: 100 quads of 28-byte vertices need 200 * 3 * 28 = 16800 bytes
    // and get 20480. The size stays fixed afterwards, so StageTriangle writes without growing it.
    sprite->staging_.assign((bytes + kStagingGranule - 1) / kStagingGranule * kStagingGranule, 0);
    // Comes last because it sizes the buffer from vertexSize_ and capacity_; without a device it
    // does nothing, and OnResetDevice can make the buffer later.
    sprite->CreateDeviceBuffer();
    return sprite;
}

CSprite::~CSprite() {
    for (CTexture*& texture : textures_) {
        if (texture != nullptr) {
            texture->Release();
            texture = nullptr;
        }
    }
    OnLostDevice();
}

void CSprite::CreateDeviceBuffer() {
    if (GlDevice::Get() == nullptr || vertexBuffer_ != 0) {
        return;
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(
        GL_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(static_cast<size_t>(vertexSize_) * static_cast<size_t>(capacity_) * 3),
        nullptr, GL_DYNAMIC_DRAW);
    vertexBuffer_ = buffer;
}

void CSprite::OnLostDevice() {
    if (vertexBuffer_ == 0) {
        return;
    }
    // The GL call is made only while a device exists; otherwise the name is just forgotten. Either
    // way it ends at 0, which lets CreateDeviceBuffer make a new one.
    if (GlDevice::Get() != nullptr) {
        const GLuint buffer = vertexBuffer_;
        glDeleteBuffers(1, &buffer);
    }
    vertexBuffer_ = 0;
}

void CSprite::OnResetDevice() {
    CreateDeviceBuffer();
}

// Each filled stage holds a reference of its own, so one texture on two stages is held twice; the
// destructor gives them back. An out-of-range stage changes nothing.
void CSprite::SetTexture(CTexture* texture, int stage) {
    if (stage < 0 || stage >= kMaxStages) {
        return;
    }
    // The new reference is taken first: the new texture may be the old one, held by this batch alone.
    CTexture* bound = texture != nullptr && texture->IsLoaded() ? texture : nullptr;
    if (bound != nullptr) {
        bound->AddRef();
    }
    if (textures_[stage] != nullptr) {
        textures_[stage]->Release();
    }
    textures_[stage] = bound;
}

CTexture* CSprite::GetTexture(int stage) const {
    return stage >= 0 && stage < kMaxStages ? textures_[stage] : nullptr;
}

void CSprite::StageTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c) {
    SKARN_ASSERT(stagedBytes_ + 3 * static_cast<size_t>(vertexSize_) <= staging_.size(),
                 "a staged triangle fits the batch's capacity");
    // Vertices are packed as 16 bytes of position, 4 of colour at 16 and a (u, v) pair per stage
    // at 20 + 8 * stage, so stage 1 starts at 28. GetVertex reads the same layout and has to
    // change with it.
    for (const SpriteVertex* vertex : {&a, &b, &c}) {
        uint8_t* out = staging_.data() + stagedBytes_;
        const float position[4] = {vertex->x, vertex->y, vertex->z, vertex->rhw};
        std::memcpy(out, position, sizeof position);
        std::memcpy(out + 16, &vertex->colour, sizeof vertex->colour);
        for (int stage = 0; stage < stageCount_; ++stage) {
            const float uv[2] = {vertex->u[stage], vertex->v[stage]};
            std::memcpy(out + 20 + 8 * stage, uv, sizeof uv);
        }
        stagedBytes_ += static_cast<size_t>(vertexSize_);
    }
    ++triangleCount_;
}

int CSprite::AddTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                         float /*sortKey*/) {
    // The half-pixel shift works on copies, because DrawRect passes two of its corners to both
    // triangles and they would otherwise move twice. It precedes clipping, so a corner at x = 100
    // is tested against the clip as 99.5.
    SpriteVertex corners[3] = {a, b, c};
    for (SpriteVertex& corner : corners) {
        corner.x -= 0.5f;
        corner.y -= 0.5f;
    }
    if (!clipping_) {
        if (triangleCount_ >= capacity_) {
            return 0;
        }
        StageTriangle(corners[0], corners[1], corners[2]);
        return 1;
    }
    const ClippedPolygon polygon = ClipTriangle(corners[0], corners[1], corners[2], clip_);
    if (polygon.count < 3) {
        return 0;
    }
    const int pieces = polygon.count - 2;
    // Pieces that would reach the capacity are dropped together.
    if (triangleCount_ + pieces >= capacity_) {
        return 0;
    }
    // A convex polygon splits into a fan around its first corner: five corners give the three
    // triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int piece = 0; piece < pieces; ++piece) {
        StageTriangle(polygon.vertices[0], polygon.vertices[piece + 1], polygon.vertices[piece + 2]);
    }
    return 1;
}

void CSprite::MapTextureCoordinates(const Rect* sources, int stages, float inset) {
    const int mapped = std::min(stages, kMaxStages);
    // A null sources, or a stage without a texture, leaves the coordinates of earlier calls in
    // place, and the draw uses them again.
    for (int stage = 0; stage < mapped && sources != nullptr; ++stage) {
        const CTexture* texture = textures_[stage];
        if (texture == nullptr) {
            continue;
        }
        const Rect& source = sources[stage];
        // The inset pulls each side inwards, in source pixels: columns 0..64 with a scale of 1/64
        // and inset 0.5 give u from 0.5/64 to 63.5/64.
        uLeft_[stage] = (static_cast<float>(source.left) + inset) * texture->GetUScale();
        vTop_[stage] = (static_cast<float>(source.top) + inset) * texture->GetVScale();
        uRight_[stage] = (static_cast<float>(source.right) - inset) * texture->GetUScale();
        vBottom_[stage] = (static_cast<float>(source.bottom) - inset) * texture->GetVScale();
    }
}

namespace {

// Corners in the order left-top, right-top, right-bottom, left-bottom.
void SetCornerCoordinates(SpriteVertex (&corners)[4], const float* uLeft, const float* vTop,
                          const float* uRight, const float* vBottom) {
    for (int stage = 0; stage < CSprite::kMaxStages; ++stage) {
        corners[0].u[stage] = uLeft[stage];
        corners[0].v[stage] = vTop[stage];
        corners[1].u[stage] = uRight[stage];
        corners[1].v[stage] = vTop[stage];
        corners[2].u[stage] = uRight[stage];
        corners[2].v[stage] = vBottom[stage];
        corners[3].u[stage] = uLeft[stage];
        corners[3].v[stage] = vBottom[stage];
    }
}

// The rectangle's corners clockwise from the top left, at the draw's depth and colour.
void PlaceCorners(SpriteVertex (&corners)[4], const Rect& destination, float depth, uint32_t colour) {
    const float xs[4] = {static_cast<float>(destination.left), static_cast<float>(destination.right),
                         static_cast<float>(destination.right), static_cast<float>(destination.left)};
    const float ys[4] = {static_cast<float>(destination.top), static_cast<float>(destination.top),
                         static_cast<float>(destination.bottom), static_cast<float>(destination.bottom)};
    for (int corner = 0; corner < 4; ++corner) {
        corners[corner].x = xs[corner];
        corners[corner].y = ys[corner];
        corners[corner].z = depth * kDepthScale;
        corners[corner].colour = colour;
    }
}

bool DepthInRange(float depth) {
    // A NaN depth fails the comparison and is rejected too.
    return depth >= 0.0f && depth <= CSprite::kMaxDepth;
}

}  // namespace

int CSprite::DrawRect(const Rect& destination, float depth, const Rect* sources, uint32_t colour,
                      int stages) {
    if (!DepthInRange(depth)) {
        return 0;
    }
    MapTextureCoordinates(sources, stages, 0.0f);
    SpriteVertex corners[4];
    PlaceCorners(corners, destination, depth, colour);
    SetCornerCoordinates(corners, uLeft_, vTop_, uRight_, vBottom_);
    // The two triangles share the diagonal between corners 0 and 2. Their results are ignored, so
    // 1 means the depth was accepted, even if clipping or a full batch left nothing staged.
    AddTriangle(corners[0], corners[1], corners[2], depth);
    AddTriangle(corners[2], corners[3], corners[0], depth);
    return 1;
}

int CSprite::DrawRectRotated(const Rect& destination, float depth, const Rect* sources, uint32_t colour,
                             int angle, int centreX, int centreY, int stages) {
    if (!DepthInRange(depth)) {
        return 0;
    }
    MapTextureCoordinates(sources, stages, 0.5f);
    const auto cx = static_cast<float>(destination.left + centreX);
    const auto cy = static_cast<float>(destination.top + centreY);
    SpriteVertex corners[4];
    PlaceCorners(corners, destination, depth, colour);
    // Each corner is taken relative to the pivot, rotated and moved back. The pivot counts from
    // the rectangle's top left: left 100 and centreX 16 put it at x = 116, so the left corners
    // start from -16.
    for (SpriteVertex& corner : corners) {
        float x = corner.x - cx;
        float y = corner.y - cy;
        CMath::Rotate(x, y, angle);
        corner.x = cx + x;
        corner.y = cy + y;
    }
    SetCornerCoordinates(corners, uLeft_, vTop_, uRight_, vBottom_);
    AddTriangle(corners[0], corners[1], corners[2], depth);
    AddTriangle(corners[2], corners[3], corners[0], depth);
    return 1;
}

void CSprite::Flush() {
    if (vertexBuffer_ == 0 || stagedBytes_ == 0) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // New storage of what was staged, so the device never waits for the previous frame; storage of
    // the whole capacity would cost the driver fresh pages of it every frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stagedBytes_), staging_.data(), GL_DYNAMIC_DRAW);
}

void CSprite::Render() {
    GlDevice* device = GlDevice::Get();
    if (triangleCount_ == 0 || device == nullptr || vertexBuffer_ == 0) {
        return;
    }
    Flush();
    const bool subtractive = blendMode_ == kBlendSubtractive;
    // Subtractive batches draw between CPrimitive::Begin and End, which have to stay paired, so no
    // return may come between them.
    if (subtractive) {
        CPrimitive::Begin(blendMode_);
    } else {
        CGraphics::SetBlendMode(blendMode_);
    }
    for (int stage = 0; stage < stageCount_; ++stage) {
        CGraphics::SetTexture(textures_[stage], stage);
    }
    device->DrawBuffer(vertexBuffer_, GL_TRIANGLES, triangleCount_ * 3, stageCount_);
    renderedTriangles_ += triangleCount_;
    if (subtractive) {
        CPrimitive::End();
    }
}

void CSprite::SetClip(const Rect* clip) {
    clipping_ = clip != nullptr;
    if (clip != nullptr) {
        clip_ = *clip;
    }
}

// Only the counters go back to zero: textures, clip, texture coordinates and the old staged bytes
// stay, the bytes to be overwritten.
int CSprite::Reset() {
    triangleCount_ = 0;
    stagedBytes_ = 0;
    return 0;
}

SpriteVertex CSprite::GetVertex(int index) const {
    SpriteVertex vertex;
    // Bounds the index by what is staged, not by capacity: one triangle of 28-byte vertices is 84
    // bytes, so index 2 passes and index 3 gives a default vertex.
    if (index < 0 || static_cast<size_t>(index + 1) * static_cast<size_t>(vertexSize_) > stagedBytes_) {
        return vertex;
    }
    const uint8_t* in = staging_.data() + static_cast<size_t>(index) * static_cast<size_t>(vertexSize_);
    float position[4];
    std::memcpy(position, in, sizeof position);
    vertex.x = position[0];
    vertex.y = position[1];
    vertex.z = position[2];
    vertex.rhw = position[3];
    std::memcpy(&vertex.colour, in + 16, sizeof vertex.colour);
    for (int stage = 0; stage < stageCount_; ++stage) {
        float uv[2];
        std::memcpy(uv, in + 20 + 8 * stage, sizeof uv);
        vertex.u[stage] = uv[0];
        vertex.v[stage] = uv[1];
    }
    return vertex;
}

}  // namespace skarn::engine
