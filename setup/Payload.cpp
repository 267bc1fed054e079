/*
 * Copies the archive out of the installer's own file by reading the trailer at its end, then
 * unpacks it entry by entry with libarchive. Each entry's name and kind are checked before
 * anything is written. Its parent folders are then opened one at a time from a descriptor of the
 * install folder, made when missing and never followed through a link, and the file or link is
 * created inside the last one. TUnpacker holds the root descriptor and the TUnpacked list that
 * collects what was made, so an unpack that stops still reports what it wrote.
 */
#include "Payload.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

#include "common/FileUtils.h"

namespace Payload {

std::string ExtractAppended(const std::string& programPath, const std::string& to) {
    std::ifstream in(programPath, std::ios::binary | std::ios::ate);
    if (!in) return "无法读取安装程序：" + programPath;
    const std::streamoff total = in.tellg();
    // Only the last 64 bytes are read, so the trailer "\n<size><mark>" has to fit in them.
    const std::streamoff tailSize = std::min<std::streamoff>(total, 64);
    std::string tail(static_cast<size_t>(tailSize), '\0');
    in.seekg(total - tailSize);
    in.read(tail.data(), tailSize);
    const std::string mark = kMark;
    if (tail.size() < mark.size() || tail.compare(tail.size() - mark.size(), mark.size(), mark))
        return "安装程序不完整：没有找到安装包。";
    const size_t end = tail.size() - mark.size();
    // Searches back from just before the mark for the newline that starts the trailer. For a tail
    // ending in "\n1234" followed by the mark, the size read is 1234.
    const size_t start = tail.rfind('\n', end - 1);
    if (start == std::string::npos) return "安装程序不完整：没有找到安装包。";
    const long long size = std::atoll(tail.substr(start + 1, end - start - 1).c_str());
    // payloadEnd is the offset of the trailer's newline, and the archive is the size bytes just
    // before it. A size of zero, or larger than what precedes the trailer, is refused.
    const std::streamoff payloadEnd = total - static_cast<std::streamoff>(tail.size() - start);
    if (size <= 0 || size > payloadEnd) return "安装程序不完整：安装包已损坏。";
    in.seekg(payloadEnd - size);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return "无法写入临时文件：" + to;
    // Copies in 1 MiB chunks, so a large archive is never held whole in memory.
    std::vector<char> buffer(1 << 20);
    for (long long left = size; left > 0;) {
        const auto chunk = static_cast<std::streamsize>(
            std::min<long long>(left, static_cast<long long>(buffer.size())));
        if (!in.read(buffer.data(), chunk)) return "无法读取安装程序：" + programPath;
        out.write(buffer.data(), chunk);
        left -= chunk;
    }
    return out.flush() ? std::string() : "无法写入临时文件：" + to;
}

namespace {

// A descriptor that closes itself.
struct TFd {
    int fd = -1;
    explicit TFd(int value = -1) : fd(value) {}
    // Moving leaves the source at -1, so only one object closes the descriptor. Assignment swaps,
    // so the old descriptor is closed when the moved-from object dies.
    TFd(TFd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    TFd& operator=(TFd&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~TFd() {
        if (fd >= 0) close(fd);
    }
};

std::vector<std::string> Components(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at '/' and drops empty pieces: "a//b/" gives {"a","b"}, while "" and "/" give none.
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        if (slash > start) parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Where an archive's entry goes: the folders on its way are opened one by one from the install
// folder's own descriptor without following links, and made when missing, so that no link in
// the folder (old or planted by the archive) leads an entry outside it.
class TUnpacker {
public:
    TUnpacker(int root, std::string rootPath, TUnpacked* unpacked)
        : root_(root), rootPath_(std::move(rootPath)), unpacked_(unpacked) {}

    // The folder that holds the last component of `parts`, or -1 with the error set.
    TFd OpenParent(const std::vector<std::string>& parts, std::string& error) {
        // Starts from a duplicate of the root descriptor, so the TFd it returns can be closed
        // without closing the root.
        TFd at(dup(root_));
        std::string path = rootPath_;
        // Every component but the last is a folder. Each is opened relative to the one before; the
        // path string serves only for the record and for messages.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            path += parts[i];
            at = OpenFolder(at.fd, parts[i], path, error);
            if (at.fd < 0) return at;
            path += "/";
        }
        return at;
    }

    TFd OpenFolder(int parent, const std::string& name, const std::string& path,
                   std::string& error) {
        // The folder is made first and opened afterwards. EEXIST means an earlier install or entry
        // made it. Only a folder made here is recorded, so uninstalling removes only folders it
        // made.
        if (mkdirat(parent, name.c_str(), 0755) == 0) {
            if (unpacked_) unpacked_->folders.push_back(path);
        } else if (errno != EEXIST) {
            error = "无法创建目录" + path + "：" + std::strerror(errno);
            return TFd();
        }
        // O_NOFOLLOW with O_DIRECTORY makes the open fail when a link or a file stands in the
        // folder's place, and that is reported as an unsafe path.
        TFd folder(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.fd < 0) error = "安装包含有不安全的路径：" + path + "（不是目录）";
        return folder;
    }

private:
    int root_;
    std::string rootPath_;
    TUnpacked* unpacked_;
};

std::string EntryRefusal(struct archive_entry* entry, const std::string& name) {
    if (archive_entry_hardlink(entry)) return "安装包含有不允许的硬链接：" + name;
    const auto type = archive_entry_filetype(entry);
    // Only regular files, folders and symbolic links pass.
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
        return "安装包含有不允许的特殊文件：" + name;
    if (archive_entry_perm(entry) & (S_ISUID | S_ISGID))
        return "安装包含有不允许的权限（setuid/setgid）：" + name;
    if (type == AE_IFLNK) {
        const char* target = archive_entry_symlink(entry);
        const std::string link = target ? target : "";
        const auto parts = Components(link);
        // A link's target must be relative and free of "..", so it stays at or below the link's
        // own folder. An empty target is refused as well.
        if (link.empty() || link[0] == '/' ||
            std::find(parts.begin(), parts.end(), "..") != parts.end())
            return "安装包含有指向安装目录以外的链接：" + name;
    }
    return {};
}

}  // namespace

std::string Unpack(const std::string& archive, const std::string& folder, TUnpacked* unpacked,
                   const std::function<void(int)>& progress) {
    std::unique_ptr<struct archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                         &archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_filename(reader.get(), archive.c_str(), 1 << 16) != ARCHIVE_OK)
        return std::string("无法打开安装包：") + archive_error_string(reader.get());
    // The archive's size on disk is the base of the percentage. If the size can't be read, tellg
    // gives -1, and progress is then never reported.
    std::ifstream sized(archive, std::ios::binary | std::ios::ate);
    const auto total = static_cast<long long>(sized.tellg());
    const std::string root = IncludeTrailingSlash(folder);
    // The folder the user chose is opened once, wherever the path to it leads; nothing below
    // it is reached through a link.
    const TFd rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.fd < 0) return "无法打开安装目录" + root + "：" + std::strerror(errno);
    TUnpacker unpacker(rootFd.fd, root, unpacked);
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF) break;
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN)
            return std::string("安装包已损坏：") + archive_error_string(reader.get());
        std::string name = archive_entry_pathname(entry);
        while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        // After the "./" prefixes and trailing slashes are removed, "./bin/" names "bin". A name
        // left with no components, such as "./" or "/", is skipped.
        const auto parts = Components(name);
        if (parts.empty()) continue;
        // A name that leaves the folder is refused before anything is written for it.
        if (name[0] == '/' || std::find(parts.begin(), parts.end(), "..") != parts.end() ||
            std::find(parts.begin(), parts.end(), ".") != parts.end())
            return "安装包含有不安全的路径：" + name;
        if (std::string refusal = EntryRefusal(entry, name); !refusal.empty()) return refusal;
        const std::string target = root + name;
        std::string error;
        const TFd parent = unpacker.OpenParent(parts, error);
        if (parent.fd < 0) return error;
        const std::string& last = parts.back();
        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            if (unpacker.OpenFolder(parent.fd, last, target, error).fd < 0) return error;
            continue;
        }
        // A reinstall replaces its own earlier file; a link or a folder in its place stays.
        struct stat there {};
        // The check does not follow links, so a link at the name is refused rather than written
        // through.
        if (fstatat(parent.fd, last.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(there.st_mode))
                return "无法写入" + target + "：那里已有同名的链接或目录。";
            if (unlinkat(parent.fd, last.c_str(), 0) != 0)
                return "无法写入" + target + "：" + std::strerror(errno);
        }
        if (type == AE_IFLNK) {
            if (symlinkat(archive_entry_symlink(entry), parent.fd, last.c_str()) != 0)
                return "无法写入" + target + "：" + std::strerror(errno);
        } else {
            // O_EXCL with O_NOFOLLOW fails if anything has appeared at the name since the old file
            // was removed. The mode is 0600 until the entry's permission bits are set after
            // writing.
            const TFd out(openat(parent.fd, last.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (out.fd < 0) return "无法写入" + target + "：" + std::strerror(errno);
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int copied;
            // Each block is written at its own offset, so holes in a sparse entry are skipped and
            // read as zeros. A short write continues from where it stopped.
            while ((copied = archive_read_data_block(reader.get(), &block, &size, &offset)) ==
                   ARCHIVE_OK) {
                for (size_t done = 0; done < size;) {
                    const ssize_t wrote =
                        pwrite(out.fd, static_cast<const char*>(block) + done, size - done,
                               static_cast<off_t>(offset + static_cast<la_int64_t>(done)));
                    if (wrote <= 0) return "无法写入" + target + "：" + std::strerror(errno);
                    done += static_cast<size_t>(wrote);
                }
            }
            if (copied != ARCHIVE_EOF)
                return std::string("安装包已损坏：") + archive_error_string(reader.get());
            // Sparse entries end in a hole: the file gets its full size.
            if (ftruncate(out.fd, static_cast<off_t>(archive_entry_size(entry))) != 0 ||
                fchmod(out.fd, archive_entry_perm(entry) & 0777) != 0)
                return "无法写入" + target + "：" + std::strerror(errno);
            // Access and modification times both take the entry's modification time. A failure
            // here does not stop the unpacking.
            const struct timespec times[2] = {{archive_entry_mtime(entry), 0},
                                              {archive_entry_mtime(entry), 0}};
            futimens(out.fd, times);
        }
        // Files and links are listed only after they are fully written.
        if (unpacked) unpacked->files.push_back(target);
        // archive_filter_bytes with -1 counts the compressed bytes read from the file: 25 MB read
        // of a 50 MB archive gives 50.
        if (progress && total > 0)
            progress(static_cast<int>(archive_filter_bytes(reader.get(), -1) * 100 / total));
    }
    return {};
}

}  // namespace Payload
