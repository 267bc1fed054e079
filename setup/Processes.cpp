/*
 * Starts programs with fork and execv, never through a shell, so each argument reaches the program
 * unchanged. RunAndWait polls its child until it ends or is killed. StartDetached leaves a
 * grandchild running after the installer exits. FindProgram searches PATH the way a shell does.
 */
#include "Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

// In the child: the folder, quiet standard streams, then the program. Never returns.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder) {
    std::string dir = folder;
    // With no folder given, the program's own folder is used: "/opt/x/run" runs in "/opt/x/". A
    // bare name gives "", and the current folder stays.
    if (dir.empty()) dir = program.substr(0, program.rfind('/') + 1);
    // _exit skips the parent's atexit handlers and the stdio buffers copied into the child. 127 is
    // also the code for an execv that fails below.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    // Standard input and output go to /dev/null; standard error stays as inherited.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

int RunAndWait(const std::string& program, const std::vector<std::string>& args,
               const std::string& folder, int timeoutMs, const std::atomic<bool>* closing) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) Exec(program, args, folder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() >= deadline || (closing && *closing)) {
            // SIGKILL cannot be caught, and the blocking wait after it reaps the child so that it
            // leaves no zombie.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder) {
    if (access(program.c_str(), X_OK) != 0) return false;
    // Twice forked, so that the program is nobody's child here and leaves no zombie.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setsid();
        if (fork() == 0) Exec(program, args, folder);
        _exit(0);
    }
    int status = 0;
    // Only the first child is awaited, and it exits with 0 as soon as it has run. True therefore
    // says the first fork worked, not that execv did.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream in(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(in, dir, ':');) {
        // An empty PATH entry stands for the current folder.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}
