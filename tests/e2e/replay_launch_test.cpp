// Skarn --replay FILE with files the reader refuses or plays only in part, on the battle driver, which
// starts as the program does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "client/replay/replay_format.h"
#include "tests/e2e/lobby_client_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace replay = skarn::client::replay;
using skarn::test::LobbyClientProcess;

// The two literals are joined at compile time, so SKARN_BUILD_DIR has to be a string literal.
constexpr char kBattleDriver[] = SKARN_BUILD_DIR "/tests/battle_e2e_client";

void Write(const fs::path& path, const replay::Bytes& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a viewer is started on it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ReplayLaunch, ARefusedFileShowsWhyAndEndsWithStatusOneWithoutTheTitle) {
    skarn::test::TempDir folder;
    const fs::path file = folder.Path() / "notes.skr";
    // These bytes spell [Config] under a replay file name, so the refusal has to come from the
    // content and not from the ending.
    Write(file, {'[', 'C', 'o', 'n', 'f', 'i', 'g', ']'});
    LobbyClientProcess viewer(1, {}, kBattleDriver, "Language=1\n", {"--replay", file.string()});
    ASSERT_EQ(viewer.Ok("waitdialog box"), "");
    EXPECT_EQ(viewer.Ok("text box 0"), file.string() + "\\nThis is not a replay file.");
    // No scene has been started behind the box.
    EXPECT_EQ(viewer.Ok("scene"), "none");
    ASSERT_EQ(viewer.Ok("click box 1"), "");
    EXPECT_EQ(viewer.WaitExit(), 1);
}

TEST(ReplayLaunch, ACutFileSaysHowFarItPlaysThenPlaysItAndEscapeEndsWithStatusZero) {
    skarn::test::TempDir folder;
    const fs::path file = folder.Path() / "cut.skr";
    replay::Bytes bytes;
    replay::Header header;
    header.clientVersion = "0.357c";
    replay::AppendHeader(header, bytes);
    replay::AppendRecord({62000, replay::Direction::kSent, {'S', 0}}, bytes);
    replay::AppendRecord({63000, replay::Direction::kSent, {'S', 0}}, bytes);
    // Losing one byte breaks the second record and leaves the first whole. Playback therefore
    // reaches 62000 ms, which the box has to show as 1:02; counting the broken record would give
    // 1:03.
    bytes.pop_back();
    Write(file, bytes);
    LobbyClientProcess viewer(1, {}, kBattleDriver, "Language=0\n", {"--replay", file.string()});
    ASSERT_EQ(viewer.Ok("waitdialog box"), "");
    EXPECT_NE(viewer.Ok("text box 0").find("1:02"), std::string::npos);
    ASSERT_EQ(viewer.Ok("click box 1"), "");
    // Playback has to get going before Escape is sent, so that the exit status is that of a viewer
    // that played.
    ASSERT_EQ(viewer.Ok("rwait").rfind("FAILED", 0), std::string::npos);
    // Escape ends the program; it may be gone before it answers.
    viewer.Run("rescape");
    EXPECT_EQ(viewer.WaitExit(), 0);
}

}  // namespace
