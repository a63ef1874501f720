/*
 * Turns a face name into a font file path in two steps. SubstituteFamily swaps a few known names
 * for families from a fixed table, and ResolveFontFile hands the resulting family to fontconfig
 * and copies out the path of its match. A mutex is held for the whole lookup.
 */
#include "engine/font/font_face.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <mutex>

#include "common/text/encoding.h"

namespace skarn::engine::font {
namespace {

struct FaceSubstitute {
    const char* faceName;  // UTF-8
    const char* family;
};

constexpr std::array<FaceSubstitute, 4> kSubstitutes = {{
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS Shell Dlg", "IPAPGothic"},
}};

const char* FindSubstitute(std::string_view utf8Name) {
    for (const FaceSubstitute& substitute : kSubstitutes) {
        if (utf8Name == substitute.faceName) {
            return substitute.family;
        }
    }
    return nullptr;
}

}  // namespace

// The bytes are compared with the table as they stand first, which catches ASCII and UTF-8 names;
// only then are they converted from CP932 and compared again. An unmatched name is returned in its
// converted form, or unchanged if the conversion fails.
std::string SubstituteFamily(std::string_view faceName) {
    if (const char* family = FindSubstitute(faceName)) {
        return family;
    }
    if (std::optional<std::string> utf8 = text::Cp932ToUtf8(faceName)) {
        if (const char* family = FindSubstitute(*utf8)) {
            return family;
        }
        return *utf8;
    }
    return std::string(faceName);
}

std::string ResolveFontFile(std::string_view faceName) {
    // fontconfig's default configuration is process-wide and not safe to load concurrently.
    static std::mutex configLock;
    std::lock_guard<std::mutex> guard(configLock);
    if (!FcInit()) {
        return {};
    }
    const std::string family = SubstituteFamily(faceName);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Both substitution calls have to run before FcFontMatch, which expects a pattern already
    // completed with configured aliases and defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the match pattern, so it is copied before that pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace skarn::engine::font
