/*
 * Installs the build into a temporary prefix with cmake and checks that the result is complete and
 * runs from there. The installation is made once for the suite and both tests use it: one looks at
 * the files and the text of the service unit and desktop entry, the other starts the installed
 * server and lets installed bots log in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

namespace skarn::test {
namespace {

// A file that cannot be opened gives an empty string, so its absence shows up as a failed search
// in the caller.
std::string FileText(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// std::system returns a wait status, not the exit code. A command that did not exit normally, for
// instance one ended by a signal, gives -1, which no caller takes for success.
int ExitStatusOf(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstallTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new TempDir;
        // SKARN_BUILD_DIR is a string literal joined at compile time. The single quotes let both
        // paths contain spaces.
        ASSERT_EQ(ExitStatusOf("cmake --install '" SKARN_BUILD_DIR "' --prefix '" + prefix_->Path().string() +
                               "' > /dev/null"),
                  0);
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    static std::filesystem::path Prefix() { return prefix_->Path(); }

    static TempDir* prefix_;
};

TempDir* InstallTest::prefix_ = nullptr;

TEST_F(InstallTest, LaysOutProgramsDataUnitAndDesktopEntryUnderThePrefix) {
    for (const char* file :
         {"bin/Skarn_Server", "bin/skarn-bot", "share/skarn/Skarn", "share/skarn/img/unit.bmp",
          "share/skarn/snd/bomb.wav", "share/skarn/bgm/title.wav", "share/skarn/config.ini",
          "share/skarn/setting.ini", "share/icons/hicolor/scalable/apps/skarn.svg"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(Prefix() / file)) << file;
    }
    // The client finds its data beside the file it runs from, which the link in bin/ leads to.
    EXPECT_EQ(std::filesystem::canonical(Prefix() / "bin/Skarn"),
              std::filesystem::canonical(Prefix() / "share/skarn/Skarn"));

    const std::string unit = FileText(Prefix() / "lib/systemd/system/skarn-server.service");
    for (const std::string& line :
         {"ExecStart=" + (Prefix() / "bin/Skarn_Server").string() + " --headless --open",
          std::string("WorkingDirectory=/var/lib/skarn"), std::string("ExecReload=/bin/kill -HUP $MAINPID"),
          std::string("KillSignal=SIGTERM"), std::string("Restart=on-failure")}) {
        // The added line break makes sure nothing follows the expected text, such as a further
        // argument after --open.
        EXPECT_NE(unit.find(line + "\n"), std::string::npos) << line;
    }
    const std::string desktop = FileText(Prefix() / "share/applications/skarn.desktop");
    EXPECT_NE(desktop.find("Exec=" + (Prefix() / "bin/Skarn").string() + "\n"), std::string::npos);
    // A name without a path is looked up in the icon themes, which is why the SVG checked above
    // sits under hicolor.
    EXPECT_NE(desktop.find("Icon=skarn\n"), std::string::npos);
}

TEST_F(InstallTest, TheInstalledServerAndBotPlayFromThePrefix) {
    ServerProcess::Options options;
    options.program = (Prefix() / "bin/Skarn_Server").string();
    ServerProcess server(options);
    const uint16_t port = server.Port();
    // The command returns when the bots have finished, and its exit status must be 0. The server's
    // output is searched afterwards for the logins of both, numbered from 0.
    EXPECT_EQ(ExitStatusOf("'" + (Prefix() / "bin/skarn-bot").string() + "' --server 127.0.0.1:" +
                           std::to_string(port) + " --count 2 --channel 1 --duration 1 > /dev/null"),
              0);
    EXPECT_TRUE(server.WaitForLine("#0 Login (Name ="));
    EXPECT_TRUE(server.WaitForLine("#1 Login (Name ="));
}

}  // namespace
}  // namespace skarn::test
