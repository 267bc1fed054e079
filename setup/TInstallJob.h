#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "InstallRecord.h"

// Where an install puts what it creates besides the program folder.
struct TInstallPlaces {
    std::string folder;        // the install folder, ending with "/"
    std::string applications;  // the start menu: $XDG_DATA_HOME/applications/
    std::string icons;         // $XDG_DATA_HOME/icons/hicolor/
    std::string desktop;       // the user's desktop folder
    static TInstallPlaces For(const std::string& folder);
};

// The install: the payload unpacked into the folder, the desktop and start-menu entries
// ("Quillmere", "卸载Quillmere"), the icon, the browser made the default for web addresses when
// agreed (the defaults it replaces remembered), and the record of all of it for the
// uninstaller. Runs on a worker; talks only through OnProgress.
class TInstallJob {
public:
    static constexpr const char* kBrowser = "Skerrow1";
    static constexpr const char* kUninstaller = "Fallowby";
    static constexpr const char* kUninstallEntry = "marlowind-uninstall.desktop";
    static constexpr const char* kDesktopShortcut = "Quillmere.desktop";

    TInstallJob(TInstallPlaces places, std::string archive);

    // Percent done and what is being done.
    std::function<void(int percent)> OnProgress;
    // The install stops at its next step (the window closes).
    std::atomic<bool> closing{false};
    // The user agreed that the browser becomes the desktop's default (a silent install does).
    bool makeDefaultBrowser = true;

    // Runs every step; "" when the browser is installed, else the message for the user.
    std::string Run();
    std::string BrowserPath() const { return places_.folder + kBrowser; }
    const TInstallRecord& Record() const { return record_; }

private:
    // Creates the folder, recording the folders it had to make.
    bool MakeFolder(const std::string& folder);
    bool Write(const std::string& path, const std::string& content, bool executable = false);
    std::string UninstallEntry() const;
    void TrustOnDesktop(const std::string& path);

    TInstallPlaces places_;
    std::string archive_;
    TInstallRecord record_;
};
