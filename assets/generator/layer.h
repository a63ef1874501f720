#pragma once

#include <functional>
#include <vector>

#include "assets/generator/colour.h"

namespace skarn::assets {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

// A colour chosen per pixel centre, for gradients and textures.
using Paint = std::function<Colour(float x, float y)>;

// A picture being painted: straight-alpha pixels, shapes anti-aliased by 4 x 4 supersampling and drawn
// with "over" blending.
class Layer {
public:
    Layer(int width, int height, Colour fill = {0.0f, 0.0f, 0.0f, 0.0f});

    int Width() const { return width_; }
    int Height() const { return height_; }
    const Colour& At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    Colour& At(int x, int y) { return pixels_[static_cast<size_t>(y * width_ + x)]; }

    // Blends a colour over one pixel with the given coverage; outside the layer it does nothing.
    void Blend(int x, int y, const Colour& colour, float coverage);
    // Adds light: brightens without covering (for glows), alpha raised to at least the coverage.
    void AddLight(int x, int y, const Colour& colour, float amount);

    // Every pixel whose centre region lies inside the shape, with the given paint.
    void Fill(const std::function<bool(float x, float y)>& inside, const Paint& paint, int left, int top,
              int right, int bottom);
    void FillRect(float left, float top, float right, float bottom, const Paint& paint);
    void FillPolygon(const std::vector<Point>& points, const Paint& paint);
    void FillEllipse(float cx, float cy, float rx, float ry, const Paint& paint);
    void FillRing(float cx, float cy, float outer, float inner, const Paint& paint);
    // A line of the given width with round ends.
    void Line(Point from, Point to, float width, const Paint& paint);
    // A soft radial light falling off to nothing at the radius.
    void Glow(float cx, float cy, float radius, const Colour& colour, float strength);

    // Draws another layer over this one with its top-left at (x, y).
    void Draw(const Layer& other, int x, int y);

private:
    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

// Gives a sprite a one-pixel outline: every clear pixel next to a solid one takes the colour.
void AddOutline(Layer& layer, Colour colour);
// The layer's coverage spread by a box blur of the given radius (three passes), in one colour.
Layer BlurredShadow(const Layer& layer, int radius, Colour colour);

// A paint of one colour.
Paint Solid(Colour colour);
// A paint that blends linearly from one colour to another between two points.
Paint LinearGradient(Point from, Point to, Colour start, Colour end);

}  // namespace skarn::assets
