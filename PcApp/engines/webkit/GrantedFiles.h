#pragma once

#include <cstddef>
#include <set>
#include <string>

// The local files a compatibility-engine process may show: its sandbox has none of the user's
// files, so the browser reads them for it, and only those in a folder the user opened a file
// of in that tab (a saved page with its pictures), never through a link out of the folder,
// never a folder's listing.
class TGrantedFiles {
public:
    static constexpr size_t kMaxFileBytes = 64u * 1024 * 1024;

    // The folder of a file the user opened; false when the file is not there.
    bool GrantFolderOf(const std::string& path);
    const std::set<std::string>& Folders() const { return folders_; }
    void Grant(const std::set<std::string>& folders) {
        folders_.insert(folders.begin(), folders.end());
    }
    // The file's bytes, when it is a regular file inside a granted folder (links resolved
    // first) and not larger than kMaxFileBytes.
    bool Read(const std::string& path, std::string& bytes) const;

private:
    std::set<std::string> folders_;  // canonical, ending with "/"
};
