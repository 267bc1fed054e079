/*
 * Keeps a set of folders, each taken from a file the user opened, and reads a file's bytes only
 * after its resolved path falls inside one of them.
 */
#include "engines/webkit/GrantedFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

bool TGrantedFiles::GrantFolderOf(const std::string& path) {
    const std::string file = Canonical(path);
    if (file.empty()) return false;
    const size_t slash = file.rfind('/');
    // "/a/page.html" grants "/a/"; the slash keeps "/ab/" from matching that folder in Read.
    folders_.insert(file.substr(0, slash + 1));
    return true;
}

bool TGrantedFiles::Read(const std::string& path, std::string& bytes) const {
    const std::string file = Canonical(path);
    if (file.empty()) return false;
    bool inside = false;
    for (const std::string& folder : folders_)
        inside = inside || file.compare(0, folder.size(), folder) == 0;
    if (!inside) return false;
    // O_NOFOLLOW refuses a final link swapped in after realpath; O_NONBLOCK keeps the open of a
    // FIFO from blocking.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         static_cast<size_t>(info.st_size) <= kMaxFileBytes;
    bytes.clear();
    if (regular) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            // A short read keeps what arrived and still returns true.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    close(fd);
    return regular;
}
