// Writes the game's pictures, sounds, music and default settings into a program folder, and a contact
// sheet of the pictures for review. Everything is made here by code, the same bytes on every run.

#include <cstdio>
#include <filesystem>
#include <vector>

#include "assets/generator/config_files.h"
#include "assets/generator/contact_sheet.h"
#include "assets/generator/picture.h"
#include "assets/generator/pictures.h"
#include "assets/generator/sounds.h"
#include "assets/generator/text.h"
#include "assets/generator/wave_writer.h"
#include "assets/sheet_layout.h"

namespace {

using namespace skarn::assets;
namespace fs = std::filesystem;

constexpr const char* kFontFamily = "IPAGothic";

// Passes the result through unchanged, so a write can be reported and folded into the overall
// status in one expression.
bool Check(bool written, const fs::path& path) {
    if (!written) {
        std::fprintf(stderr, "asset generator: cannot write %s\n", path.c_str());
    }
    return written;
}

}  // namespace

// Exits with 2 for wrong usage, 1 when the font is missing or a file could not be written, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER CONTACT_SHEET.png\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const fs::path contactSheet = argv[2];
    // The font is looked up before anything is created, so a missing font leaves the program
    // folder untouched.
    const std::unique_ptr<Font> font = Font::Find(kFontFamily);
    if (!font) {
        std::fprintf(stderr, "asset generator: font %s not found through fontconfig\n", kFontFamily);
        return 1;
    }
    // The folders must exist before the writers below open files in them; folders already there
    // are accepted.
    for (const char* sub : {"img", "snd", "bgm"}) {
        fs::create_directories(folder / sub);
    }
    const uint32_t key = skarn::sheet::kColourKey;
    // The title is flattened onto opaque black, whereas the other three sheets are flattened with
    // the key colour.
    const Picture title = Flatten(PaintTitle(*font), Colour::FromArgb(0xff000000));
    const Picture units = FlattenKeyed(PaintUnitSheet(), key);
    const Picture ui = FlattenKeyed(PaintUiSheet(*font), key);
    const Picture logo = FlattenKeyed(PaintLogoSheet(*font), key);

    bool ok = true;
    const auto bmp = [&](const char* name, const Picture& picture) {
        const fs::path path = folder / "img" / name;
        // Check stands before && ok so that the write still runs after an earlier failure; the
        // other way round, the first failure would skip the remaining files without a message.
        ok = Check(WriteBmp(path, picture), path) && ok;
    };
    bmp("tlogo.bmp", title);
    bmp("unit.bmp", units);
    bmp("ui.bmp", ui);
    bmp("blogo.bmp", logo);

    const auto wave = [&](const fs::path& path, const std::vector<float>& samples, int rate) {
        ok = Check(WriteWave(path, samples, rate), path) && ok;
    };
    wave(folder / "snd" / "bomb.wav", SynthesiseExplosion(), kEffectRate);
    wave(folder / "snd" / "bomb3.wav", SynthesiseBlast(), kEffectRate);
    wave(folder / "snd" / "ecm.wav", SynthesiseEcm(), kEffectRate);
    // These names are the same constants WriteClientConfig puts into config.ini, so a renamed
    // track stays reachable by the game.
    wave(folder / "bgm" / kTitleMusic, ComposeTitleTrack(), kMusicRate);
    wave(folder / "bgm" / kLobbyMusic, ComposeLobbyTrack(), kMusicRate);
    wave(folder / "bgm" / kBattleMusic, ComposeBattleTrack(), kMusicRate);

    ok = Check(WriteClientConfig(folder / "config.ini"), folder / "config.ini") && ok;
    ok = Check(WriteServerSettings(folder / "setting.ini"), folder / "setting.ini") && ok;
    // The sheet borrows the pictures by pointer and gets the same key they were flattened with,
    // since it finds key pixels by exact comparison.
    ok = Check(WritePng(contactSheet, ContactSheet({&title, &units, &ui, &logo}, key)), contactSheet) && ok;
    return ok ? 0 : 1;
}
