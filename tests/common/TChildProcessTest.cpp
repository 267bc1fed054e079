/*
 * Tests starting child processes: exactly which descriptors the child inherits, its environment
 * and data-size limit, a failed start, the child dying with the process that started it, and Kill.
 * RunShell runs a shell line with descriptor 3 wired to a pipe and returns what the child wrote
 * there. Gone reads /proc to tell whether a process has ended or become a zombie.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "common/TChildProcess.h"

namespace {

// Runs a shell line as a child whose descriptor 3 is the write end of a pipe, and gives back
// what it wrote there.
std::string RunShell(const std::string& line, TChildProcess::TOptions options = {}) {
    // O_CLOEXEC keeps both pipe ends out of the child except where Start places the write end as
    // descriptor 3.
    int out[2];
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    options.program = "/bin/sh";
    options.args = {"-c", line};
    options.descriptors[3] = out[1];
    TChildProcess child;
    EXPECT_TRUE(child.Start(options)) << child.Error();
    // The parent's copy of the write end must be closed, or the read loop below would never see
    // end of file.
    close(out[1]);
    std::string text;
    char buffer[256];
    // Reads until end of file, which comes once every copy of the write end is closed.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    while (!child.Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return text;
}

// A process counts as gone when its stat file cannot be read or its state, the character two past
// the last ')', is Z; the last ')' is used because the name in parentheses may itself contain one.
bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    const size_t state = fields.rfind(')');
    return !stat || (state != std::string::npos && fields.compare(state + 2, 1, "Z") == 0);
}

}  // namespace

TEST(TChildProcess, TheChildHasExactlyTheDescriptorsItIsGiven) {
    // A descriptor of the browser's that is not marked to close on exec all the same.
    const int opened = open("/dev/null", O_RDONLY);
    // F_DUPFD gives a copy at 50 or above without close-on-exec, so it would reach the child
    // unless Start closes every descriptor it was not given.
    const int stray = fcntl(opened, F_DUPFD, 50);
    close(opened);
    ASSERT_GE(stray, 0);
    // $$ is the shell's own pid, so these paths list the child's open descriptors.
    const std::string fd = "/proc/$$/fd/";
    const std::string report =
        RunShell("[ -e " + fd + "3 ] && echo given >&3; [ -e " + fd + std::to_string(stray) +
                 " ] && echo leaked >&3; readlink " + fd + "0 >&3");
    close(stray);
    // Descriptor 3 exists, the stray one does not, and standard input is /dev/null.
    EXPECT_EQ(report, "given\n/dev/null\n");
}

TEST(TChildProcess, EnvironmentMemoryCapAndAFailedStart) {
    setenv("SKR_TEST_GONE", "1", 1);
    TChildProcess::TOptions options;
    // Giving an inherited variable the value \x01 removes it from the child, as the "unset" result
    // shows; other values, non-ASCII included, pass as given.
    options.environment = {{"SKR_TEST_SET", "中文 value"}, {"SKR_TEST_GONE", "\x01"}};
    // 64 MiB appears as 65536 because ulimit -d reports kilobytes, and both soft and hard limits
    // are set.
    options.dataLimitBytes = 64 * 1024 * 1024;
    EXPECT_EQ(
        RunShell("echo \"$SKR_TEST_SET|${SKR_TEST_GONE-unset}|$(ulimit -d)|$(ulimit -H -d)\" >&3",
                 options),
        "中文 value|unset|65536|65536\n");
    unsetenv("SKR_TEST_GONE");

    TChildProcess missing;
    options.program = "/nonexistent/program";
    // Start returns false and Error carries the system's message for a missing program.
    EXPECT_FALSE(missing.Start(options));
    EXPECT_NE(missing.Error().find("No such file"), std::string::npos) << missing.Error();
}

TEST(TChildProcess, AChildDiesWithTheProcessThatStartedIt) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The forked process plays the starter, so it can exit without running TChildProcess's
    // destructor.
    const pid_t browser = fork();
    ASSERT_GE(browser, 0);
    if (browser == 0) {
        TChildProcess child;
        TChildProcess::TOptions options;
        options.program = "/bin/sleep";
        options.args = {"1000"};
        if (!child.Start(options)) _exit(1);
        const pid_t pid = child.Pid();
        (void)!write(report[1], &pid, sizeof pid);
        _exit(0);  // without the destructor's kill: as a crash would end it
    }
    close(report[1]);
    pid_t child = 0;
    ASSERT_EQ(read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    close(report[0]);
    // Reaping the intermediate process makes sure it has fully exited before the child is polled.
    waitpid(browser, nullptr, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls for up to 20 seconds for the orphaned child to end or become a zombie.
    while (!Gone(child) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Gone(child));
    // Kills a surviving child so it does not outlive the test.
    if (!Gone(child)) kill(child, SIGKILL);
}

TEST(TChildProcess, KillEndsAndCollectsTheChild) {
    TChildProcess child;
    TChildProcess::TOptions options;
    options.program = "/bin/sleep";
    options.args = {"1000"};
    ASSERT_TRUE(child.Start(options));
    EXPECT_FALSE(child.Ended());
    child.Kill();
    EXPECT_TRUE(child.Ended());
    // A child ended by a signal reports 128 plus the signal number.
    EXPECT_EQ(child.ExitStatus(), 128 + SIGKILL);
}
