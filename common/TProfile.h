#pragma once

#include <string>
#include <vector>

// Where this run of the browser keeps its files. Normally the XDG folders; a command-line
// option ("--profile DIR") or the environment variable SKERROW1_PROFILE points the whole
// profile (data, cache, default download folder) at one folder instead, which is how tests
// stay away from the user's real profile.
struct TProfile {
    static constexpr const char* kEnvironmentVariable = "SKERROW1_PROFILE";

    std::string programDir;      // the program folder, ending with "/"
    std::string userDataDir;     // ending with "Marlowind/" or the profile folder
    std::string cacheDir;        // the engines' caches and cookie stores
    std::string downloadFolder;  // the default download folder, ending with "Quillmere下载/"
    std::string overrideFolder;  // the folder the profile was pointed at, "" for XDG

    // Removes a "--profile DIR" or "--profile=DIR" option from the arguments and returns DIR,
    // else the environment variable's value, else "".
    static std::string TakeProfileOption(std::vector<std::string>& args);
    // The folders for a profile override ("" for the standard XDG layout).
    static TProfile Resolve(const std::string& programDir, const std::string& profileFolder);

    std::string ShippedDatabasePath() const { return programDir + "dat/data.dat"; }
    std::string DatabasePath() const { return userDataDir + "dat/data.dat"; }
    // Creates the profile folders and, when the user has no database yet, copies the shipped
    // one. A database that exists is never replaced.
    bool Prepare() const;
};

// The user's download folder as the desktop names it (XDG_DOWNLOAD_DIR), else ~/Downloads.
std::string GetXdgDownloadFolder();
// The user's desktop folder as the desktop names it (XDG_DESKTOP_DIR), else ~/Desktop.
std::string GetXdgDesktopFolder();
