/*
 * Writes a buffer at a fixed offset with pwrite, looping over short writes and retrying after
 * EINTR, and turns errno into a message for the user.
 */
#include "downloads/FileWrites.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool WriteAt(int fd, const char* data, size_t size, int64_t at) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, at + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
std::string WriteFailure() {
    return "无法写入文件：" + std::string(std::strerror(errno));
}
