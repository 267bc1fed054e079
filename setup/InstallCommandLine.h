#pragma once

#include <string>
#include <vector>

// What the installer's command line asks for: silent or with its window, and the install
// folder ("" for the default). Arguments compare after lower-casing; a folder must be longer
// than 3 characters and gets a "/" appended.
struct TInstallOptions {
    bool silent = false;
    std::string folder;
};

TInstallOptions ParseInstallCommandLine(const std::vector<std::string>& args);
// ~/.local/opt/Marlowind/ for a user, /usr/local/lib/Marlowind/ for root: never /opt/Marlowind/,
// which the Debian package owns (an uninstall there would delete files dpkg keeps).
std::string DefaultInstallFolder();
