#pragma once

#include <memory>
#include <string>

#include "assets/generator/layer.h"

namespace skarn::assets {

// A face found through fontconfig and rendered with FreeType as grey glyphs.
class Font {
public:
    // Empty when fontconfig knows no such family.
    static std::unique_ptr<Font> Find(const char* family);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Advance width of a UTF-8 text at a pixel size.
    int Measure(const std::string& text, int pixelSize, int letterSpacing = 0) const;
    // Draws a UTF-8 text with its baseline starting at (x, baseline).
    void Draw(Layer& layer, const std::string& text, int x, int baseline, int pixelSize, const Paint& paint,
              int letterSpacing = 0) const;
    // Draws it centred in a box, the baseline placed so that capitals sit in the middle.
    void DrawCentred(Layer& layer, const std::string& text, float centreX, float centreY, int pixelSize,
                     const Paint& paint, int letterSpacing = 0) const;

private:
    struct Face;
    explicit Font(std::unique_ptr<Face> face);
    std::unique_ptr<Face> face_;
};

}  // namespace skarn::assets
