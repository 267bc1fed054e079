#include "TInstallJob.h"

#include <sys/stat.h>

#include <cstdlib>

#include "Payload.h"
#include "Processes.h"
#include "common/FileUtils.h"
#include "common/SystemIntegration.h"
#include "common/TProfile.h"

TInstallPlaces TInstallPlaces::For(const std::string& folder) {
    TInstallPlaces places;
    places.folder = IncludeTrailingSlash(folder);
    places.applications = GetLocalAppDataFolder() + "applications/";
    places.icons = GetLocalAppDataFolder() + "icons/hicolor/";
    places.desktop = GetXdgDesktopFolder();
    return places;
}

TInstallJob::TInstallJob(TInstallPlaces places, std::string archive)
    : places_(std::move(places)), archive_(std::move(archive)) {}

std::string TInstallJob::Run() {
    const auto progress = [this](int percent) {
        if (OnProgress) OnProgress(percent);
    };
    // 1. The folder, with the parents it lacks (remembered, so that uninstalling removes them).
    if (!MakeFolder(places_.folder)) return "目录不正确！";

    // 2. The payload, with full paths, over what is there.
    Payload::TUnpacked unpacked;
    const std::string error =
        Payload::Unpack(archive_, places_.folder, &unpacked,
                        [&progress](int percent) { progress(percent * 80 / 100); });
    record_.folders.insert(record_.folders.end(), unpacked.folders.begin(), unpacked.folders.end());
    for (const auto& file : unpacked.files) record_.AddFile(file);
    if (!error.empty()) return "安装失败：" + error;
    if (closing) return "安装已取消。";
    // 3-4. What the archive must have held.
    if (!FileExists(BrowserPath()))
        return "安装失败：安装包里没有Quillmere主程序（" + BrowserPath() + "）。";
    progress(85);

    // 5-7. Desktop shortcut, start-menu entries; 8. (no taskbar pinning on this desktop).
    const std::string browserEntry = BrowserDesktopEntry(BrowserPath());
    if (MakeFolder(places_.desktop) &&
        Write(places_.desktop + kDesktopShortcut, browserEntry, true))
        TrustOnDesktop(places_.desktop + kDesktopShortcut);
    if (MakeFolder(places_.applications)) {
        Write(BrowserDesktopEntryPath(), browserEntry);
        Write(places_.applications + kUninstallEntry, UninstallEntry());
    }
    const std::string icon = places_.folder + "res/marlowind.svg";
    const std::string iconTarget = places_.icons + "scalable/apps/marlowind.svg";
    if (FileExists(icon) && MakeFolder(places_.icons + "scalable/apps/") &&
        CopyFileSafely(icon, iconTarget))
        record_.AddFile(iconTarget);
    progress(90);

    // 9-10. The record (the uninstall entry of this desktop), then the default browser.
    if (makeDefaultBrowser) {
        // An install over an earlier one keeps what that one replaced.
        record_.previousDefaults = GetOtherBrowserDefaults();
        const std::string earlier = places_.folder + TInstallRecord::kFileName;
        if (FileExists(earlier))
            record_.previousDefaults.merge(
                TInstallRecord::Parse(ReadFileText(earlier)).previousDefaults);
        RegisterAsDefaultBrowser(BrowserPath());
        record_.defaultBrowser = true;
    }
    record_.AddFile(places_.folder + TInstallRecord::kFileName);
    if (!Write(places_.folder + TInstallRecord::kFileName, record_.Serialize()))
        return "安装失败：无法写入卸载记录。";
    progress(100);
    return {};
}

bool TInstallJob::MakeFolder(const std::string& folder) {
    for (std::string& made : MissingFolders(folder)) record_.folders.push_back(std::move(made));
    return ForceDirectories(folder);
}

bool TInstallJob::Write(const std::string& path, const std::string& content, bool executable) {
    if (!WriteFileSafely(path, content)) return false;
    // Desktops start a desktop file only when it may be executed.
    if (executable) chmod(path.c_str(), 0755);
    record_.AddFile(path);
    return true;
}

std::string TInstallJob::UninstallEntry() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=卸载Quillmere\n"
           "Comment=从这台电脑上卸载Quillmere网页浏览器\n"
           "Exec=" +
           ExecProgram(places_.folder + kUninstaller) +
           "\n"
           "Icon=marlowind\n"
           "Terminal=false\n"
           "Categories=Settings;\n";
}

void TInstallJob::TrustOnDesktop(const std::string& path) {
    // GNOME's desktop starts a launcher only when it is marked trusted; without a session bus
    // there is no desktop to ask.
    const std::string gio = FindProgram("gio");
    if (gio.empty() || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    RunAndWait(gio, {"set", path, "metadata::trusted", "true"}, {}, 3000, &closing);
}
