/*
 * Each variable's previous value, or its absence, is saved in saved_ before the new value is set,
 * and the destructor restores or unsets it. Only the variables are changed; no folders are created
 * here. The member dir is built before the constructor body runs, so its path is ready, and it is
 * destroyed after the destructor body.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "support/TTempDir.h"

// Points HOME and the XDG folders at a temporary home for the test's lifetime: home/, config/,
// data/, cache/ and home/Desktop/ under dir.
class TTempHome {
public:
    TTempHome() {
        Save("HOME", dir.Path() + "home");
        Save("XDG_CONFIG_HOME", dir.Path() + "config");
        Save("XDG_DATA_HOME", dir.Path() + "data");
        Save("XDG_CACHE_HOME", dir.Path() + "cache");
        Save("XDG_DESKTOP_DIR", dir.Path() + "home/Desktop");
        // This variable is set to an empty string rather than unset.
        Save("MOZ_PLUGIN_PATH", "");
    }
    ~TTempHome() {
        for (auto& [name, value] : saved_) {
            if (value.second) {
                setenv(name.c_str(), value.first.c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    TTempHome(const TTempHome&) = delete;
    TTempHome& operator=(const TTempHome&) = delete;
    TTempDir dir;

private:
    void Save(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The flag keeps an unset variable apart from one set to an empty string, so the
        // destructor can unset the first and restore the second.
        saved_[name] = {old ? old : "", old != nullptr};
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::map<std::string, std::pair<std::string, bool>> saved_;
};
