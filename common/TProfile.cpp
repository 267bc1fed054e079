/*
 * Works out the profile's folders from a command-line option or environment variable, falling back
 * to XDG folders. TakeProfileOption runs first and its result goes to Resolve. Prepare then
 * creates the folders and seeds the user's database from the shipped one. The XDG lookup reads the
 * environment first, then the user-dirs.dirs file in the config folder.
 */
#include "common/TProfile.h"

#include <cstdlib>
#include <fstream>

#include "common/FileUtils.h"
#include "common/SystemIntegration.h"
#include "common/TextUtils.h"

namespace {
const char kDownloadSubfolder[] = "Quillmere下载/";
}

std::string TProfile::TakeProfileOption(std::vector<std::string>& args) {
    // Only the first matching option is removed. A "--profile" with no value after it is left in
    // place, and the scan goes on.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--profile" && i + 1 < args.size()) {
            std::string folder = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            return folder;
        }
        if (StartsWith(args[i], "--profile=")) {
            // 10 is the length of "--profile=". An empty value returns "", which Resolve treats as
            // the standard layout.
            std::string folder = args[i].substr(10);
            args.erase(args.begin() + static_cast<long>(i));
            return folder;
        }
    }
    // The environment variable only applies when no option was found.
    const char* env = std::getenv(kEnvironmentVariable);
    return env ? env : "";
}

TProfile TProfile::Resolve(const std::string& programDir, const std::string& profileFolder) {
    TProfile profile;
    profile.programDir = IncludeTrailingSlash(programDir);
    if (!profileFolder.empty()) {
        ForceDirectories(profileFolder);
        const std::string root = GetShortPath(profileFolder);
        profile.userDataDir = IncludeTrailingSlash(root);
        profile.overrideFolder = profile.userDataDir;
        profile.cacheDir = profile.userDataDir + "cache/";
        profile.downloadFolder = profile.userDataDir + "downloads/" + kDownloadSubfolder;
    } else {
        profile.userDataDir = GetLocalAppDataFolder() + "Marlowind/";
        profile.cacheDir = GetLocalCacheFolder() + "Marlowind/";
        profile.downloadFolder = GetXdgDownloadFolder() + kDownloadSubfolder;
    }
    return profile;
}

bool TProfile::Prepare() const {
    ForceDirectories(userDataDir + "dat/");
    ForceDirectories(cacheDir);
    if (FileExists(DatabasePath())) return true;
    // Returns false when the user has no database and the shipped one is missing or cannot be
    // copied. The folders are created in every case.
    return FileExists(ShippedDatabasePath()) &&
           CopyFileSafely(ShippedDatabasePath(), DatabasePath());
}

namespace {

// A folder of user-dirs.dirs (XDG_<key>_DIR, or the environment variable of that name), else
// the fallback under the home folder; ending with "/".
std::string XdgUserDir(const std::string& key, const std::string& fallback) {
    const char* home = std::getenv("HOME");
    const std::string homeDir = home && *home ? home : "/tmp";
    const std::string variable = "XDG_" + key + "_DIR";
    // Only an absolute path from the environment is used; anything else falls through to the file.
    if (const char* env = std::getenv(variable.c_str()); env && *env == '/') {
        return IncludeTrailingSlash(env);
    }
    std::ifstream in(GetConfigFolder() + "user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        if (!StartsWith(line, variable + "=")) continue;
        std::string value = line.substr(variable.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Example: XDG_DOWNLOAD_DIR="$HOME/Dl" with HOME set to /home/u gives /home/u/Dl/. No
        // other variables are expanded, and the first matching line with an absolute path wins.
        if (StartsWith(value, "$HOME")) value = homeDir + value.substr(5);
        if (!value.empty() && value[0] == '/') return IncludeTrailingSlash(value);
    }
    return homeDir + "/" + fallback + "/";
}

}  // namespace

std::string GetXdgDownloadFolder() {
    return XdgUserDir("DOWNLOAD", "Downloads");
}

std::string GetXdgDesktopFolder() {
    return XdgUserDir("DESKTOP", "Desktop");
}
