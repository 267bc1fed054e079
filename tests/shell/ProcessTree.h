#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The processes this test program started, directly or through others (an engine's helpers,
// a sandbox), as /proc shows them.
namespace ProcessTree {

inline std::string Read(pid_t pid, const char* what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline pid_t Parent(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("PPid:", 0) == 0) return std::stoi(line.substr(5));
    return 0;
}

// Its command line with spaces between the arguments.
inline std::string CommandLine(pid_t pid) {
    std::string line = Read(pid, "cmdline");
    for (char& c : line)
        if (c == '\0') c = ' ';
    return line;
}

// This program's descendants whose command (comm) is `name`.
inline std::vector<pid_t> Descendants(const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string id = entry.path().filename();
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(id);
        std::string comm = Read(pid, "comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm != name) continue;
        for (pid_t up = Parent(pid); up > 1; up = Parent(up)) {
            if (up == getpid()) {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

}  // namespace ProcessTree
