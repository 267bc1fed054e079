/*
 * Turns the installer's arguments into silent-or-windowed and an install folder, and places
 * install folders for a user, for root and for the system package. InPackageFolder rebuilds a path
 * one component at a time, resolving each link on the way, so that links, "." and ".." cannot hide
 * that the path lies inside a package folder.
 */
#include "InstallCommandLine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/FileUtils.h"
#include "common/TextUtils.h"

namespace {

bool IsSilentFlag(const std::string& arg) {
    return LowerAscii(arg) == "s";
}

// Characters, not bytes: a Chinese folder name of two characters is as short as "ab".
size_t Characters(const std::string& text) {
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

std::string FolderIfLongEnough(const std::string& arg) {
    return Characters(arg) > 3 ? IncludeTrailingSlash(arg) : std::string();
}

}  // namespace

TInstallOptions ParseInstallCommandLine(const std::vector<std::string>& args) {
    TInstallOptions options;
    // A single argument is either the silent flag, in any case, or a folder.
    if (args.size() == 1) {
        options.silent = IsSilentFlag(args[0]);
        if (!options.silent) options.folder = FolderIfLongEnough(args[0]);
    } else if (args.size() >= 2) {
        // Only the first two arguments count. Beside the silent flag, the other argument becomes
        // the folder without the length test, so "s /x" gives "/x/". Without the flag, the first
        // argument longer than 3 characters wins.
        if (IsSilentFlag(args[0]) || IsSilentFlag(args[1])) {
            options.silent = true;
            options.folder = IncludeTrailingSlash(IsSilentFlag(args[0]) ? args[1] : args[0]);
        } else {
            options.folder = FolderIfLongEnough(args[0]);
            if (options.folder.empty()) options.folder = FolderIfLongEnough(args[1]);
        }
    }
    return options;
}

std::string DefaultInstallFolder() {
    if (geteuid() == 0) return "/usr/local/lib/Marlowind/";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/opt/Marlowind/";
}

std::string PackageFolder() {
    return "/usr/lib/" SKR_LIB_ARCH "/skerrow1/";
}

bool InPackageFolder(const std::string& folder) {
    // Compared as the system resolves it: a link, "..", "." must not lead round the check, nor a
    // link to a folder that does not exist yet (making the install folder would make that).
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path resolved;
    for (const fs::path& part : fs::absolute(folder, ec).lexically_normal()) {
        resolved = (resolved / part).lexically_normal();
        // A chain of links is followed at most 40 times, so a loop of links ends. A relative
        // target is taken from the link's own folder.
        for (int hops = 0; hops < 40 && fs::is_symlink(resolved, ec); ++hops) {
            const fs::path target = fs::read_symlink(resolved, ec);
            if (ec) break;
            resolved = (target.is_absolute() ? target : resolved.parent_path() / target)
                           .lexically_normal();
        }
    }
    // weakly_canonical resolves the part that exists and keeps the rest, so a folder that is not
    // made yet still compares.
    const std::string path = IncludeTrailingSlash(fs::weakly_canonical(resolved, ec).string());
    for (const std::string& package : {PackageFolder(), std::string("/opt/Marlowind/")})
        if (StartsWith(path, package)) return true;
    return false;
}

std::string InstalledPackageBrowser() {
    const std::string browser = PackageFolder() + "Skerrow1";
    return FileExists(browser) ? browser : std::string();
}
