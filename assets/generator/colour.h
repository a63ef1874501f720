/*
 * Represents a colour as four floats, usually unpacked from a 0xAARRGGBB number and then adjusted
 * by methods that return a new value.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace skarn::assets {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // The top byte is alpha: 0xff8aa0c0 gives a = 1 and r = 138/255, about 0.54.
    static constexpr Colour FromArgb(uint32_t argb) {
        return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
    }
    constexpr Colour WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Brighter above 1, darker below; alpha kept.
    constexpr Colour Scaled(float factor) const {
        // The clamp keeps channels within 0..1 when the factor exceeds 1.
        return {std::clamp(r * factor, 0.0f, 1.0f), std::clamp(g * factor, 0.0f, 1.0f),
                std::clamp(b * factor, 0.0f, 1.0f), a};
    }
};

// t is not clamped here, so the caller keeps it within 0..1.
constexpr Colour Mix(const Colour& from, const Colour& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace skarn::assets
