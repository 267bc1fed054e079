#pragma once

#include <map>
#include <string>
#include <vector>

// What an install created, kept beside the install (Fallowby.record) so that the uninstaller
// removes exactly that: files, then the folders the install made (when empty), and the
// default-browser association.
struct TInstallRecord {
    static constexpr const char* kFileName = "Fallowby.record";

    std::vector<std::string> files;
    std::vector<std::string> folders;  // created by the install, parents first
    bool defaultBrowser = false;       // the install made the browser the desktop's default
    // The user's defaults it replaced (type → desktop id), given back on uninstall.
    std::map<std::string, std::string> previousDefaults;

    // One entry a line: "file\t<path>", "folder\t<path>", "default-browser",
    // "previous-default\t<type>\t<desktop id>".
    std::string Serialize() const;
    static TInstallRecord Parse(const std::string& text);
    // Adds a file once.
    void AddFile(const std::string& path);
};
