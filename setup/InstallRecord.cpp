/*
 * Writes an install record as tab-separated lines and reads it back. Parse skips any line whose
 * kind it does not know.
 */
#include "InstallRecord.h"

#include <algorithm>
#include <sstream>

std::string TInstallRecord::Serialize() const {
    std::string out;
    for (const auto& folder : folders) out += "folder\t" + folder + "\n";
    for (const auto& file : files) out += "file\t" + file + "\n";
    if (defaultBrowser) out += "default-browser\n";
    for (const auto& [type, id] : previousDefaults)
        out += "previous-default\t" + type + "\t" + id + "\n";
    return out;
}

TInstallRecord TInstallRecord::Parse(const std::string& text) {
    TInstallRecord record;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        const std::string kind = line.substr(0, tab);
        // A line without a tab has an empty path, so "file" alone adds nothing, while
        // "default-browser" needs no path.
        const std::string path = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        // Only absolute paths: a damaged record must not point the uninstaller at the
        // current folder.
        if (kind == "file" && !path.empty() && path[0] == '/') record.files.push_back(path);
        if (kind == "folder" && !path.empty() && path[0] == '/') record.folders.push_back(path);
        if (kind == "default-browser") record.defaultBrowser = true;
        // For "previous-default\tx-scheme-handler/http\tapp.desktop" the path is split at its own
        // tab into type and id. A repeated type keeps the last id.
        const size_t second = path.find('\t');
        if (kind == "previous-default" && second != std::string::npos)
            record.previousDefaults[path.substr(0, second)] = path.substr(second + 1);
    }
    return record;
}

void TInstallRecord::AddFile(const std::string& path) {
    // A linear search keeps the files in the order they were first added. Adding the same path
    // twice records it once.
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}
