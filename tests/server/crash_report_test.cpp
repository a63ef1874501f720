// The real server writes a crash report beside itself when it dies of a crash signal.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

namespace skarn::test {
namespace {

namespace fs = std::filesystem;

// Runs a copy of the program from a temporary folder, so no older crash folder lies beside it and
// that place differs from the server's working folder.
TEST(CrashReportTest, ServerKilledBySegvWritesItsReportBesideTheProgram) {
    TempDir programFolder;
    const fs::path program = programFolder.Path() / "Skarn_Server";
    // copy_file carries the permissions over, so the copy can be executed.
    fs::copy_file(fs::path(SKARN_BIN_DIR) / "Skarn_Server", program);
    ServerProcess::Options options;
    options.program = program.string();
    ServerProcess server(options);
    // A port other than 0 shows that the server is up before the signal strikes.
    ASSERT_NE(server.Port(), 0);
    server.Signal(SIGSEGV);
    // Checks only that the process ended in time, not with which status.
    ASSERT_TRUE(server.WaitExit(10s).has_value());
    ASSERT_TRUE(fs::exists(programFolder.Path() / "crash"));
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(programFolder.Path() / "crash")) {
        reports.push_back(entry.path());
    }
    // Exactly one report may exist, which also makes reports[0] below valid.
    ASSERT_EQ(reports.size(), 1u);
    std::ifstream in(reports[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("program: Skarn_Server"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("version: 0.357c"), std::string::npos);
    EXPECT_NE(text.str().find("signal: 11 (SIGSEGV)"), std::string::npos);
    EXPECT_NE(text.str().find("main"), std::string::npos) << "a backtrace with names";
    EXPECT_FALSE(fs::exists(server.Folder() / "crash")) << "beside the program, not in the working folder";
}

}  // namespace
}  // namespace skarn::test
