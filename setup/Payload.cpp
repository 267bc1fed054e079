#include "Payload.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "common/FileUtils.h"

namespace Payload {

std::string ExtractAppended(const std::string& programPath, const std::string& to) {
    std::ifstream in(programPath, std::ios::binary | std::ios::ate);
    if (!in) return "无法读取安装程序：" + programPath;
    const std::streamoff total = in.tellg();
    const std::streamoff tailSize = std::min<std::streamoff>(total, 64);
    std::string tail(static_cast<size_t>(tailSize), '\0');
    in.seekg(total - tailSize);
    in.read(tail.data(), tailSize);
    const std::string mark = kMark;
    if (tail.size() < mark.size() || tail.compare(tail.size() - mark.size(), mark.size(), mark))
        return "安装程序不完整：没有找到安装包。";
    const size_t end = tail.size() - mark.size();
    const size_t start = tail.rfind('\n', end - 1);
    if (start == std::string::npos) return "安装程序不完整：没有找到安装包。";
    const long long size = std::atoll(tail.substr(start + 1, end - start - 1).c_str());
    const std::streamoff payloadEnd = total - static_cast<std::streamoff>(tail.size() - start);
    if (size <= 0 || size > payloadEnd) return "安装程序不完整：安装包已损坏。";
    in.seekg(payloadEnd - size);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return "无法写入临时文件：" + to;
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

std::string Unpack(const std::string& archive, const std::string& folder, TUnpacked* unpacked,
                   const std::function<void(int)>& progress) {
    std::unique_ptr<struct archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                         &archive_read_free);
    std::unique_ptr<struct archive, decltype(&archive_write_free)> disk(archive_write_disk_new(),
                                                                        &archive_write_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    // Entries are put under the folder by their checked names (so their targets are absolute);
    // links on the way out of it and ".." are refused by the writer too.
    archive_write_disk_set_options(
        disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                        ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_UNLINK);
    if (archive_read_open_filename(reader.get(), archive.c_str(), 1 << 16) != ARCHIVE_OK)
        return std::string("无法打开安装包：") + archive_error_string(reader.get());
    std::ifstream sized(archive, std::ios::binary | std::ios::ate);
    const auto total = static_cast<long long>(sized.tellg());
    const std::string root = IncludeTrailingSlash(folder);
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF) break;
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN)
            return std::string("安装包已损坏：") + archive_error_string(reader.get());
        std::string name = archive_entry_pathname(entry);
        while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
        if (name.empty()) continue;
        // A name that leaves the folder is refused before anything is written for it.
        if (name[0] == '/' || name == ".." || name.compare(0, 3, "../") == 0 ||
            name.find("/../") != std::string::npos ||
            (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0))
            return "安装包含有不安全的路径：" + name;
        const std::string target = root + name;
        if (unpacked) {
            const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
            for (auto& made :
                 MissingFolders(isFolder ? target : target.substr(0, target.rfind('/'))))
                unpacked->folders.push_back(std::move(made));
        }
        archive_entry_set_pathname(entry, target.c_str());
        if (archive_write_header(disk.get(), entry) != ARCHIVE_OK)
            return std::string("无法写入") + target + "：" + archive_error_string(disk.get());
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int copied;
        while ((copied = archive_read_data_block(reader.get(), &block, &size, &offset)) ==
               ARCHIVE_OK) {
            if (archive_write_data_block(disk.get(), block, size, offset) != ARCHIVE_OK)
                return std::string("无法写入") + target + "：" + archive_error_string(disk.get());
        }
        if (copied != ARCHIVE_EOF)
            return std::string("安装包已损坏：") + archive_error_string(reader.get());
        if (archive_write_finish_entry(disk.get()) != ARCHIVE_OK)
            return std::string("无法写入") + target + "：" + archive_error_string(disk.get());
        if (unpacked && archive_entry_filetype(entry) != AE_IFDIR)
            unpacked->files.push_back(target);
        if (progress && total > 0)
            progress(static_cast<int>(archive_filter_bytes(reader.get(), -1) * 100 / total));
    }
    return {};
}

}  // namespace Payload
