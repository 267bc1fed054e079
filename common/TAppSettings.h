#pragma once

#include <ios>
#include <map>
#include <string>

// Deployment settings that do not belong in the user's database: service address and login,
// translator address and key, search engine hosts, navigation home, bulletin board. Each has a
// built-in default; a file "skerrow1.conf" beside the program overrides them, and one in the
// profile folder overrides both. Lines are "key = value"; "#" starts a comment line.
class TAppSettings {
public:
    static constexpr const char* kFileName = "skerrow1.conf";
    static constexpr std::streamoff kMaxFileBytes = 1024 * 1024;

    TAppSettings();

    // Reads the program folder's file, then the profile's (both optional).
    void LoadFor(const std::string& programDir, const std::string& userDataDir);
    // Overlays the values of one file; false when it cannot be read.
    bool LoadFile(const std::string& path);
    // The value, or "" for a key that has neither a default nor a file entry.
    std::string Value(const std::string& key) const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }

private:
    std::map<std::string, std::string> values_;
};
