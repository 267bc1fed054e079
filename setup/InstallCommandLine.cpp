#include "InstallCommandLine.h"

#include <unistd.h>

#include <cstdlib>

#include "common/FileUtils.h"
#include "common/TextUtils.h"

namespace {

bool IsSilentFlag(const std::string& arg) {
    return LowerAscii(arg) == "s";
}

// Characters, not bytes: a Chinese folder name of two characters is as short as "ab".
size_t Characters(const std::string& text) {
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

std::string FolderIfLongEnough(const std::string& arg) {
    return Characters(arg) > 3 ? IncludeTrailingSlash(arg) : std::string();
}

}  // namespace

TInstallOptions ParseInstallCommandLine(const std::vector<std::string>& args) {
    TInstallOptions options;
    if (args.size() == 1) {
        options.silent = IsSilentFlag(args[0]);
        if (!options.silent) options.folder = FolderIfLongEnough(args[0]);
    } else if (args.size() >= 2) {
        if (IsSilentFlag(args[0]) || IsSilentFlag(args[1])) {
            options.silent = true;
            options.folder = IncludeTrailingSlash(IsSilentFlag(args[0]) ? args[1] : args[0]);
        } else {
            options.folder = FolderIfLongEnough(args[0]);
            if (options.folder.empty()) options.folder = FolderIfLongEnough(args[1]);
        }
    }
    return options;
}

std::string DefaultInstallFolder() {
    if (geteuid() == 0) return "/usr/local/lib/Marlowind/";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/opt/Marlowind/";
}
