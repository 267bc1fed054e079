#include "common/TChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace {

// Builds the environment before the fork: nothing may be allocated after it.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0) result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value != "\x01") result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Only async-signal-safe calls from here to exec: the browser has threads.
[[noreturn]] void RunChild(const TChildProcess::TOptions& options, char* const* argv,
                           char* const* envp, int errorPipe, pid_t browser) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The browser may have died between the fork and the line above.
    if (getppid() != browser) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Descriptors first moved above every target, so that placing one cannot overwrite
    // another's source, nor the pipe that reports a failed exec.
    errorPipe = fcntl(errorPipe, F_DUPFD_CLOEXEC, 64);
    int moved[16];
    int count = 0;
    for (const auto& [target, source] : options.descriptors) {
        if (count == 16) _exit(127);
        moved[count] = fcntl(source, F_DUPFD_CLOEXEC, 64);
        if (moved[count] < 0) _exit(127);
        ++count;
    }
    count = 0;
    for (const auto& [target, source] : options.descriptors) {
        if (dup2(moved[count++], target) < 0) _exit(127);
    }
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) dup2(null, 0);
    // Everything else goes: the browser's sockets, files and other children's pipes.
    int highest = 2;
    for (const auto& entry : options.descriptors)
        highest = entry.first > highest ? entry.first : highest;
    for (int fd = 3; fd <= highest; ++fd) {
        if (options.descriptors.count(fd) == 0) close(fd);
    }
    // Marked to close at the exec rather than closed now: the pipe that reports a failed
    // exec must stay open until then.
    constexpr unsigned kCloseOnExec = 1U << 2;
    if (syscall(SYS_close_range, static_cast<unsigned>(highest + 1), ~0U, kCloseOnExec) != 0) {
        for (int fd = highest + 1; fd < 65536; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (options.dataLimitBytes > 0) {
        const rlimit limit{options.dataLimitBytes, options.dataLimitBytes};
        setrlimit(RLIMIT_DATA, &limit);
    }
    execve(options.program.c_str(), argv, envp);
    const int error = errno;
    (void)!write(errorPipe, &error, sizeof error);
    _exit(127);
}

}  // namespace

TChildProcess::~TChildProcess() {
    if (pid_ > 0 && !Ended()) Kill();
}

bool TChildProcess::Start(const TOptions& options) {
    std::vector<std::string> args{options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env = Environment(options.environment);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    // The exec's failure comes back through a pipe that closes on a successful exec.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = strerror(errno);
        return false;
    }
    const pid_t browser = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error_ = strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (pid == 0) {
        close(pipeFds[0]);
        RunChild(options, argv.data(), envp.data(), pipeFds[1], browser);
    }
    close(pipeFds[1]);
    int childError = 0;
    ssize_t got;
    do {
        got = read(pipeFds[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    close(pipeFds[0]);
    pid_ = pid;
    ended_ = false;
    if (got == sizeof childError) {
        error_ = options.program + ": " + strerror(childError);
        Kill();
        return false;
    }
    return true;
}

bool TChildProcess::Ended() {
    if (pid_ <= 0 || ended_) return true;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
        ended_ = true;
        status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    return ended_;
}

void TChildProcess::Kill() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
