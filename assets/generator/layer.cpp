/*
 * Paints anti-aliased shapes, glows and other layers into a grid of straight-alpha colours. Each
 * shape method supplies an inside test and a bounding box to Fill, which counts sample hits per
 * pixel and passes the paint's colour and the coverage to Blend. Glow goes through AddLight
 * instead, which brightens rather than covers. The free functions at the end derive outlines and
 * shadows from a finished layer's alpha and build the paints that the shapes take.
 */
#include "assets/generator/layer.h"

#include <algorithm>
#include <cmath>

namespace skarn::assets {

namespace {

constexpr int kSamplesPerAxis = 4;
// One hit of the 16 samples is worth 0.0625 coverage, so 4 hits give 0.25 and 16 give exactly 1.
constexpr float kSampleWeight = 1.0f / (kSamplesPerAxis * kSamplesPerAxis);

// Even-odd test: a ray from the point crosses the outline an odd number of times when the point is
// inside. Self-overlapping outlines therefore get holes where they overlap twice.
bool InsidePolygon(const std::vector<Point>& points, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        // Comparing the two ends with > on one side only counts a shared corner once. It also
        // skips horizontal edges, so the division by b.y - a.y never meets zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

float DistanceToSegment(Point p, Point a, Point b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // t is the point's projection along the segment, 0 at a and 1 at b. A segment of no length
    // uses t = 0 and becomes the distance to a.
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    // Clamping measures from the nearer end beyond the segment, which is what gives Line its round
    // ends.
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = p.x - (a.x + t * dx);
    const float ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

Layer::Layer(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), fill) {}

void Layer::Blend(int x, int y, const Colour& colour, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    // The colour's own alpha and the shape's coverage multiply: a paint of alpha 0.5 on a
    // half-covered pixel blends at 0.25.
    const float alpha = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    // Besides saving work, this keeps outAlpha above zero for the division below.
    if (alpha <= 0.0f) {
        return;
    }
    Colour& below = At(x, y);
    const float outAlpha = alpha + below.a * (1.0f - alpha);
    // Straight alpha needs the weighted sum divided by the resulting alpha. White at 0.5 over
    // black at 0.5 gives outAlpha 0.75 and a channel of 0.5 / 0.75, about 0.67.
    const auto channel = [&](float top, float bottom) {
        return (top * alpha + bottom * below.a * (1.0f - alpha)) / outAlpha;
    };
    below = {channel(colour.r, below.r), channel(colour.g, below.g), channel(colour.b, below.b), outAlpha};
}

void Layer::AddLight(int x, int y, const Colour& colour, float amount) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || amount <= 0.0f) {
        return;
    }
    Colour& below = At(x, y);
    // The colour stored in a fully clear pixel is invisible, so it is left out of the sum;
    // otherwise it would tint the light.
    const float weight = below.a > 0.0f ? 1.0f : 0.0f;
    below.r = std::min(1.0f, below.r * weight + colour.r * amount);
    below.g = std::min(1.0f, below.g * weight + colour.g * amount);
    below.b = std::min(1.0f, below.b * weight + colour.b * amount);
    // Alpha is raised, not summed, so light on an opaque pixel leaves its alpha alone, and on a
    // clear one the alpha equals the amount, up to 1.
    below.a = std::max(below.a, std::min(1.0f, amount));
}

// The box is in whole pixels with right and bottom excluded. It must enclose the shape, since
// nothing outside it is tested.
void Layer::Fill(const std::function<bool(float x, float y)>& inside, const Paint& paint, int left, int top,
                 int right, int bottom) {
    // Clipping the box here spares the inside test for pixels that Blend would reject anyway.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                    const float px =
                        static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamplesPerAxis;
                    const float py =
                        static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamplesPerAxis;
                    hits += inside(px, py) ? 1 : 0;
                }
            }
            if (hits > 0) {
                // The paint is asked once, at the pixel's centre, however many samples hit; only
                // the shape's edge is supersampled, not the paint.
                Blend(x, y, paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f),
                      static_cast<float>(hits) * kSampleWeight);
            }
        }
    }
}

void Layer::FillRect(float left, float top, float right, float bottom, const Paint& paint) {
    // Left and top count as inside, right and bottom do not, so rectangles sharing an edge never
    // claim the same sample. With right = 2.5, pixel 2 has two of its four sample columns inside
    // and gets coverage 0.5.
    Fill([&](float x, float y) { return x >= left && x < right && y >= top && y < bottom; }, paint,
         static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
         static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom)));
}

// Needs at least one point, because the box starts from points[0]. The outline closes itself from
// the last point to the first.
void Layer::FillPolygon(const std::vector<Point>& points, const Paint& paint) {
    float left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    Fill([&](float x, float y) { return InsidePolygon(points, x, y); }, paint,
         static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
         static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom)));
}

void Layer::FillEllipse(float cx, float cy, float rx, float ry, const Paint& paint) {
    Fill(
        [&](float x, float y) {
            // Dividing by the radii turns the ellipse into a unit circle, so both radii must be
            // above zero.
            const float dx = (x - cx) / rx;
            const float dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1.0f;
        },
        paint, static_cast<int>(std::floor(cx - rx)), static_cast<int>(std::floor(cy - ry)),
        static_cast<int>(std::ceil(cx + rx)), static_cast<int>(std::ceil(cy + ry)));
}

void Layer::FillRing(float cx, float cy, float outer, float inner, const Paint& paint) {
    Fill(
        [&](float x, float y) {
            const float d = std::hypot(x - cx, y - cy);
            // Both rims belong to the ring, and an inner radius of 0 fills the whole disc.
            return d <= outer && d >= inner;
        },
        paint, static_cast<int>(std::floor(cx - outer)), static_cast<int>(std::floor(cy - outer)),
        static_cast<int>(std::ceil(cx + outer)), static_cast<int>(std::ceil(cy + outer)));
}

// The box is widened by half the width on each side so that the round ends are not cut off.
void Layer::Line(Point from, Point to, float width, const Paint& paint) {
    const float half = width / 2.0f;
    Fill(
        [&](float x, float y) {
            return DistanceToSegment({x, y}, from, to) <= half;
        },
        paint, static_cast<int>(std::floor(std::min(from.x, to.x) - half)),
        static_cast<int>(std::floor(std::min(from.y, to.y) - half)),
        static_cast<int>(std::ceil(std::max(from.x, to.x) + half)),
        static_cast<int>(std::ceil(std::max(from.y, to.y) + half)));
}

void Layer::Glow(float cx, float cy, float radius, const Colour& colour, float strength) {
    const int left = static_cast<int>(std::floor(cx - radius));
    const int top = static_cast<int>(std::floor(cy - radius));
    // The box is not clipped to the layer; AddLight ignores positions outside it.
    for (int y = top; y <= static_cast<int>(std::ceil(cy + radius)); ++y) {
        for (int x = left; x <= static_cast<int>(std::ceil(cx + radius)); ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) / radius;
            if (d < 1.0f) {
                // The squared falloff fades smoothly at the rim: halfway out, the light has 0.25
                // of its strength.
                const float falloff = (1.0f - d) * (1.0f - d);
                AddLight(x, y, colour, strength * falloff);
            }
        }
    }
}

void Layer::Draw(const Layer& other, int x, int y) {
    for (int sy = 0; sy < other.Height(); ++sy) {
        for (int sx = 0; sx < other.Width(); ++sx) {
            // The source pixel's alpha serves as its opacity, and Blend drops the parts that hang
            // over this layer's edges.
            Blend(x + sx, y + sy, other.At(sx, sy), 1.0f);
        }
    }
}

void AddOutline(Layer& layer, Colour colour) {
    constexpr float kSolid = 0.5f;
    // Neighbours are read from this copy. Reading the layer itself would let fresh outline pixels
    // count as solid and spread the outline across the clear area.
    const Layer original = layer;
    for (int y = 0; y < layer.Height(); ++y) {
        for (int x = 0; x < layer.Width(); ++x) {
            if (original.At(x, y).a >= kSolid) {
                continue;
            }
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // Only the four direct neighbours count, so an outline does not thicken at
                    // diagonal corners. The outline also needs a free pixel inside the layer, as
                    // nothing is drawn past its edge.
                    touches = (dx == 0 || dy == 0) && nx >= 0 && ny >= 0 && nx < layer.Width() &&
                              ny < layer.Height() && original.At(nx, ny).a >= kSolid;
                }
            }
            if (touches) {
                // The pixel is replaced, not blended, so a faint anti-aliased edge below 0.5 alpha
                // disappears under the outline.
                layer.At(x, y) = colour;
            }
        }
    }
}

// Blurs only the alpha, as a horizontal pass into scratch and a vertical one back into coverage,
// which equals a square box blur at far less cost. Three rounds come close to a Gaussian and
// spread up to 3 * radius pixels, so radius 2 reaches 6. The result has the input's size, so
// spread beyond the edge is lost.
Layer BlurredShadow(const Layer& layer, int radius, Colour colour) {
    const int width = layer.Width();
    const int height = layer.Height();
    std::vector<float> coverage(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            coverage[static_cast<size_t>(y * width + x)] = layer.At(x, y).a;
        }
    }
    std::vector<float> scratch(coverage.size());
    const float span = static_cast<float>(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    // Past the edge the border pixel is repeated, so the sum always has 2 * radius
                    // + 1 terms and a shape touching the border does not fade there.
                    const int sx = std::clamp(x + k, 0, width - 1);
                    sum += coverage[static_cast<size_t>(y * width + sx)];
                }
                scratch[static_cast<size_t>(y * width + x)] = sum / span;
            }
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    const int sy = std::clamp(y + k, 0, height - 1);
                    sum += scratch[static_cast<size_t>(sy * width + x)];
                }
                coverage[static_cast<size_t>(y * width + x)] = sum / span;
            }
        }
    }
    Layer shadow(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            shadow.At(x, y) = colour.WithAlpha(colour.a * coverage[static_cast<size_t>(y * width + x)]);
        }
    }
    return shadow;
}

Paint Solid(Colour colour) {
    // The colour is captured by value because the paint outlives this call.
    return [colour](float, float) { return colour; };
}

Paint LinearGradient(Point from, Point to, Colour start, Colour end) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The lower bound avoids dividing by zero when both points coincide; t is then 0 and the paint
    // gives the start colour.
    const float lengthSquared = std::max(dx * dx + dy * dy, 1e-6f);
    return [=](float x, float y) {
        // Projects the pixel onto the line between the points: from (0, 0) to (10, 0), x = 2.5
        // gives t = 0.25 at whatever y. Beyond either point the end colour continues.
        const float t = std::clamp(((x - from.x) * dx + (y - from.y) * dy) / lengthSquared, 0.0f, 1.0f);
        return Mix(start, end, t);
    };
}

}  // namespace skarn::assets
