/*
 * Crashes a child process on purpose, once per signal, and checks what the installed handler
 * leaves behind. CrashChild forks, collects the child's standard error through a pipe, waits for
 * it and lists the files in the crash folder. The parent never installs the handler, so the test
 * program itself keeps running. The child must still die by the original signal after the report
 * is written, so that whoever started it sees the true cause.
 */
#include "common/crash/crash_handler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace skarn::test {
namespace {

namespace fs = std::filesystem;

struct Crash {
    int signal = 0;  // that ended the child, 0 when it ended otherwise
    std::string standardError;
    std::vector<fs::path> reports;
};

// A child that installs the handler with the folder and raises the signal.
Crash CrashChild(const fs::path& folder, int signal) {
    int errors[2];
    EXPECT_EQ(pipe(errors), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(errors[1], STDERR_FILENO);
        close(errors[0]);
        InstallCrashHandler("crash_test", "9.9z", folder.string());
        raise(signal);
        // Reached only if the signal did not end the child. Leaving by _exit keeps the child from
        // running the test program's exit handlers, and the parent then records signal 0, which
        // fails the test.
        _exit(0);
    }
    // The parent has to close its own writing end, or the loop below would never see the end of
    // the stream.
    close(errors[1]);
    Crash crash;
    char buffer[1024];
    // Reads until the child is gone and only then waits for it. Waiting first could hang, as a
    // child with much to say would block on a full pipe.
    for (ssize_t got; (got = read(errors[0], buffer, sizeof(buffer))) > 0;) {
        crash.standardError.append(buffer, static_cast<size_t>(got));
    }
    close(errors[0]);
    int status = 0;
    waitpid(child, &status, 0);
    crash.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // The folder may be missing when no report was written; the list then stays empty and the test
    // fails on its size.
    if (fs::exists(folder / "crash")) {
        for (const auto& entry : fs::directory_iterator(folder / "crash")) {
            crash.reports.push_back(entry.path());
        }
    }
    return crash;
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CrashHandlerTest : public testing::TestWithParam<int> {};

TEST_P(CrashHandlerTest, WritesAReportSaysWhereAndEndsByTheSignal) {
    TempDir folder;
    const Crash crash = CrashChild(folder.Path(), GetParam());
    EXPECT_EQ(crash.signal, GetParam());
    ASSERT_EQ(crash.reports.size(), 1u);
    const fs::path& report = crash.reports[0];
    // crash/YYMMDD_HHMMSS.txt
    EXPECT_EQ(report.extension(), ".txt");
    // Six digits of date, the underscore at index 6 and six digits of time make 13 characters.
    EXPECT_EQ(report.stem().string().size(), 13u);
    EXPECT_EQ(report.stem().string()[6], '_');
    EXPECT_NE(crash.standardError.find(report.string()), std::string::npos) << crash.standardError;
    const std::string text = Contents(report);
    // The time is checked up to the first two digits of the year, as the rest changes from run to
    // run.
    for (const std::string& expected : {std::string("program: crash_test"), std::string("version: 9.9z"),
                                        std::string("signal: ") + std::to_string(GetParam()),
                                        std::string("time: 20"), std::string("backtrace")}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
    // Frames of this program, not only of the C library.
    EXPECT_NE(text.find("common_tests("), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashHandlerTest,
                         testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT));

}  // namespace
}  // namespace skarn::test
