// The default settings files read back through the programs' own readers, and generation is repeatable.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/shell/profile.h"
#include "server/settings/server_settings.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProgramFolder = SKARN_BIN_DIR;

// Binary mode keeps the bytes as stored, which the byte comparison below relies on. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AssetSettingsTest, ClientConfigurationNamesEnglishSoundMusicAndTheLocalServer) {
    const skarn::client::CProfile config =
        skarn::client::CProfile::Load((kProgramFolder / "config.ini").string());
    // The fallback of -1 differs from the expected 1, so a missing key fails the check instead of
    // passing by default.
    EXPECT_EQ(config.GetInt("Config", "Language", -1), 1);
    EXPECT_EQ(config.GetInt("Config", "Sound", -1), 1);
    for (const char* key : {"TitleMusic", "LobbyMusic", "BattleMusic"}) {
        SCOPED_TRACE(key);
        const std::string name = config.GetString("Music", key, "", 256);
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(fs::is_regular_file(kProgramFolder / "bgm" / name));
    }
    EXPECT_EQ(config.GetString("ServerList", "Server0", "", 256), "127.0.0.1");
    // The expected value is the fallback itself, so this passes when the list has no second
    // server.
    EXPECT_EQ(config.GetString("ServerList", "Server1", "none", 256), "none");
    // Every key is explained by a comment.
    EXPECT_NE(ReadFile(kProgramFolder / "config.ini").find("; Language"), std::string::npos);
}

TEST(AssetSettingsTest, ServerSettingsLeavePasswordAndBossCommandEmpty) {
    const skarn::server::ServerSettings settings =
        skarn::server::LoadServerSettings(kProgramFolder / "setting.ini");
    EXPECT_EQ(settings.password, "");
    EXPECT_EQ(settings.bossCommand, "");
    EXPECT_FALSE(settings.AdminCallsEnabled());
    // The expected limits come from a default-constructed object, not from literals. Changing a
    // default in the struct without changing the generated file therefore fails here.
    const skarn::server::ServerSettings defaults;
    EXPECT_EQ(settings.sendLimits.queueBytes, defaults.sendLimits.queueBytes);
    EXPECT_EQ(settings.sendLimits.stall, defaults.sendLimits.stall);
    EXPECT_EQ(settings.loginTimeoutSeconds, defaults.loginTimeoutSeconds);
    EXPECT_EQ(settings.maxConnectionsPerAddress, defaults.maxConnectionsPerAddress);
    EXPECT_EQ(settings.trustedAddresses, skarn::server::ParseAddressList("127.0.0.1"));
    const std::string text = ReadFile(kProgramFolder / "setting.ini");
    EXPECT_NE(text.find("; Password"), std::string::npos);
    EXPECT_NE(text.find("; Command word"), std::string::npos);
}

TEST(AssetSettingsTest, GeneratingAgainWritesTheSameBytes) {
    skarn::test::TempDir folder;
    const fs::path generator = fs::path(SKARN_BUILD_DIR) / "tools" / "skarn_asset_generator";
    // Both arguments point into the temporary folder, so the new output lies apart from the files
    // in kProgramFolder that it is compared with.
    const std::string command =
        generator.string() + " " + folder.Path().string() + " " + (folder.Path() / "sheet.png").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* file :
         {"img/tlogo.bmp", "img/unit.bmp", "img/ui.bmp", "img/blogo.bmp", "snd/bomb.wav", "snd/bomb3.wav",
          "snd/ecm.wav", "bgm/title.wav", "bgm/lobby.wav", "bgm/battle.wav", "config.ini", "setting.ini"}) {
        SCOPED_TRACE(file);
        const std::string again = ReadFile(folder.Path() / file);
        // Two missing files would both read as empty and compare equal, so an empty result has to
        // be ruled out first.
        ASSERT_FALSE(again.empty());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files, as
        // EXPECT_EQ would.
        EXPECT_TRUE(again == ReadFile(kProgramFolder / file));
    }
}

}  // namespace
