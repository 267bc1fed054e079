#pragma once

#include <string>
#include <vector>

// Image index of the download list for a file extension (dot included, any case).
int GetFileTypeIndex(const std::string& extension);
// False for a missing file or one with a zero byte; true otherwise (an empty file too).
bool IsTextOnlyFile(const std::string& path);
// Appends folder + name of every entry matching the mask (shell wildcards); folders that
// match are searched in turn with the same mask.
void FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>* list);
// The system temporary folder, ending with "/".
std::string GetTempFolder();
// The per-user data folder ($XDG_DATA_HOME or ~/.local/share), ending with "/".
std::string GetLocalAppDataFolder();
// The per-user cache folder ($XDG_CACHE_HOME or ~/.cache), ending with "/".
std::string GetLocalCacheFolder();
// The canonical form of an existing path (folders end with "/"); the path unchanged when
// it does not exist.
std::string GetShortPath(const std::string& path);
// The folder of the running executable, canonical, ending with "/".
std::string GetExecutableDir();
// Adds a trailing "/" when missing.
std::string IncludeTrailingSlash(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// The folder and those of its parents that do not exist yet, outermost first.
std::vector<std::string> MissingFolders(const std::string& path);
// Creates the folder with its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// Copies a file by way of a temporary name, so that the target is either absent or whole.
bool CopyFileSafely(const std::string& from, const std::string& to);
// Writes the content by way of a temporary file renamed over the target, so that the target is
// either as it was or whole.
bool WriteFileSafely(const std::string& path, const std::string& content);
// The whole file, or "" when it cannot be read.
std::string ReadFileText(const std::string& path);
