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
// ~/.local/opt/Marlowind/ for a user, /usr/local/lib/Marlowind/ for root: never the Debian
// package's folder.
std::string DefaultInstallFolder();
// Where the Debian package keeps the browser (/usr/lib/<triplet>/skerrow1/, and /opt/Marlowind/
// of its first release). dpkg owns what is there: an install over it, or an uninstall from it,
// would change files the package manager keeps.
std::string PackageFolder();
bool InPackageFolder(const std::string& folder);
// The browser of the Debian package, when it is installed; "" otherwise.
std::string InstalledPackageBrowser();
