#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A program the browser runs for pages (an engine's process), tied to the browser: it gets
// exactly the descriptors it is given, dies when the browser dies, and may be capped in
// memory, all set between fork and exec so that no program has to cooperate.
class TChildProcess {
public:
    struct TOptions {
        std::string program;            // an absolute path
        std::vector<std::string> args;  // without the program itself
        // Added to (or replacing in) the browser's environment; a value of "\x01" removes it.
        std::map<std::string, std::string> environment;
        // Descriptor numbers in the child → descriptors of the browser that become them. Every
        // other descriptor is closed, standard input is /dev/null, and standard output and
        // error are the browser's.
        std::map<int, int> descriptors;
        // The largest data segment (heap and private writable mappings), 0: no limit. A page
        // that allocates without end ends its process, not the machine.
        uint64_t dataLimitBytes = 0;
    };

    TChildProcess() = default;
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess();

    // False, with Error() set, when the program cannot be started.
    bool Start(const TOptions& options);
    pid_t Pid() const { return pid_; }
    const std::string& Error() const { return error_; }
    // Collects the exit without waiting; true once the process has ended.
    bool Ended();
    // How it ended (after Ended() said so): the exit code, or 128 + the signal.
    int ExitStatus() const { return status_; }
    // SIGKILL, then the exit is collected.
    void Kill();

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string error_;
};
