#include "common/Log.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex& OutputLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

void DebugOutput(const std::string& text) {
    // Workers log too; one lock keeps their lines from interleaving.
    std::lock_guard<std::mutex> guard(OutputLock());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void WriteLog(const std::string& text) {
    DebugOutput("[Marlowind 1.0]: " + text);
}
