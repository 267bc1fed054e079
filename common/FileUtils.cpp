/*
 * Gathers the file and folder helpers the program shares: looking up an extension's index, testing
 * for zero bytes, searching folders by wildcard, finding per-user and temporary folders from
 * environment variables, and reading or writing whole files. Each folder result passes through
 * IncludeTrailingSlash, so callers can append a name directly. Filesystem calls use the
 * std::error_code overloads, so failures come back as false, an empty result or the input path
 * rather than as exceptions. The two safe writers stage their data under a sibling name (".part"
 * or ".tmp") and rename it onto the target only once it is complete.
 */
#include "common/FileUtils.h"

#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/TextUtils.h"

namespace fs = std::filesystem;

// Matches the whole extension, leading dot included, after lower-casing it: ".MP4" and ".mp4" both
// give 1, while "mp4" without the dot or an unlisted extension gives 0.
int GetFileTypeIndex(const std::string& extension) {
    static const struct {
        const char* ext;
        int index;
    } kTable[] = {{".avi", 1},  {".flv", 1},   {".mp4", 1}, {".mpg", 1},  {".mpeg", 1},
                  {".mp3", 4},  {".wav", 4},   {".jpg", 6}, {".jpeg", 6}, {".bmp", 6},
                  {".png", 6},  {".gif", 6},   {".doc", 2}, {".docx", 2}, {".rtf", 2},
                  {".xls", 10}, {".xlsx", 10}, {".ppt", 7}, {".pptx", 7}, {".rar", 8},
                  {".zip", 8},  {".txt", 9},   {".ini", 9}, {".log", 9},  {".pdf", 5},
                  {".exe", 3}};
    const std::string lower = LowerAscii(extension);
    for (const auto& row : kTable)
        if (lower == row.ext) return row.index;
    return 0;
}

bool IsTextOnlyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reading in 64 KiB chunks keeps memory fixed for any file size; gcount still counts the bytes
    // of the final short read, where the stream has already failed.
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i)
            if (buffer[i] == '\0') return false;
    }
    // Also reached for an empty file, since no zero byte was seen.
    return true;
}

void FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>* list) {
    if (!list) return;
    const std::string base = IncludeTrailingSlash(folder);
    std::error_code ec;
    // With the error_code overload, a missing or unreadable folder yields an end iterator, and the
    // search adds nothing.
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        // The mask is tested against the bare name, before the directory check, so a subfolder is
        // searched only when its own name matches; with "*" every folder is descended.
        if (fnmatch(mask.c_str(), name.c_str(), 0) != 0) continue;
        if (entry.is_directory(ec)) {
            FindFiles(base + name, mask, list);
        } else {
            list->push_back(base + name);
        }
    }
}

std::string GetTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to "/tmp", giving "/tmp/".
    return IncludeTrailingSlash(tmp && *tmp ? tmp : "/tmp");
}

namespace {

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    // Only an absolute value is used; a relative or empty one falls back to HOME plus the
    // fallback, e.g. HOME=/home/u gives "/home/u/.local/share/", and an unset HOME uses "/tmp".
    if (value && *value == '/') return IncludeTrailingSlash(value);
    const char* home = std::getenv("HOME");
    return IncludeTrailingSlash(std::string(home && *home ? home : "/tmp") + "/" +
                                fallbackUnderHome);
}

}  // namespace

std::string GetLocalAppDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string GetLocalCacheFolder() {
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::string GetShortPath(const std::string& path) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(path, ec);
    // A path that cannot be resolved, such as a missing file or a broken link, is returned
    // unchanged.
    if (ec) return path;
    std::string out = canonical.string();
    if (fs::is_directory(canonical, ec)) out = IncludeTrailingSlash(out);
    return out;
}

std::string GetExecutableDir() {
    std::error_code ec;
    // On Linux /proc/self/exe links to the running binary; when it cannot be read, the current
    // folder stands in.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return IncludeTrailingSlash(fs::current_path(ec).string());
    return IncludeTrailingSlash(exe.parent_path().string());
}

std::string IncludeTrailingSlash(const std::string& path) {
    // An empty path becomes "/".
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool ForceDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Checks the outcome rather than ec, so a folder that already existed counts as success.
    return DirectoryExists(path);
}

bool CopyFileSafely(const std::string& from, const std::string& to) {
    std::error_code ec;
    const std::string temporary = to + ".part";
    // The copy lands under to + ".part" and is renamed onto to only when whole, so to never holds
    // half a copy; any failure deletes the partial file.
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, to, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool WriteFileSafely(const std::string& path, const std::string& content) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Closing flushes the buffer before the check, so a failure that only shows at flush time,
        // such as a full disk, stops the rename.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopened stream gives an empty range, so a missing file reads as "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> MissingFolders(const std::string& path) {
    std::vector<std::string> missing;
    // Walks from the full path up toward the root and stops at the first level that exists;
    // "/a/b/c" with only "/a" present gives {"/a/b", "/a/b/c"}, each inserted at the front so the
    // outermost comes first.
    for (fs::path p = fs::path(path).lexically_normal(); !p.empty() && p != p.root_path();
         p = p.parent_path()) {
        // A trailing slash leaves an empty filename; that level is skipped, and its parent_path,
        // the same folder without the slash, is tested next.
        if (p.filename().empty()) continue;
        std::error_code ec;
        if (fs::exists(p, ec)) break;
        missing.insert(missing.begin(), p.string());
    }
    return missing;
}
