/*
 * Undoes an install using the record file left in its folder. When the record says the install
 * took the default-browser role, it drops that role and puts back the earlier defaults. It then
 * deletes each recorded file, then each recorded folder that is now empty, and on request the
 * profile's data and cache folders.
 */
#include "Uninstall.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "InstallCommandLine.h"
#include "InstallRecord.h"
#include "common/FileUtils.h"
#include "common/SystemIntegration.h"
#include "common/TProfile.h"

namespace fs = std::filesystem;

std::string Uninstall(const std::string& folder, bool removeUserData) {
    if (InPackageFolder(folder))
        return "这里的Quillmere由系统的软件包skerrow1安装，请用软件包管理器卸载。";
    const std::string recordPath = IncludeTrailingSlash(folder) + TInstallRecord::kFileName;
    if (!FileExists(recordPath)) return "没有找到安装记录（" + recordPath + "），无法卸载。";
    TInstallRecord record = TInstallRecord::Parse(ReadFileText(recordPath));

    if (record.defaultBrowser) {
        UnregisterAsDefaultBrowser();
        RestoreBrowserDefaults(record.previousDefaults);
    }
    std::error_code ec;
    // Every removal shares one error_code that each call overwrites, so a file that cannot be
    // removed does not stop the rest, and the function still returns "".
    for (const auto& file : record.files) fs::remove(file, ec);
    // Deepest first, and only empty ones: a folder that holds the user's files stays.
    std::sort(record.folders.begin(), record.folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const auto& dir : record.folders)
        if (fs::is_directory(dir, ec) && fs::is_empty(dir, ec)) fs::remove(dir, ec);
    if (removeUserData) {
        const TProfile profile = TProfile::Resolve(IncludeTrailingSlash(folder), "");
        fs::remove_all(profile.userDataDir, ec);
        fs::remove_all(profile.cacheDir, ec);
    }
    return {};
}
