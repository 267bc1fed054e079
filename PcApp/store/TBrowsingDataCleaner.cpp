/*
 * Clears the chosen kinds of browsing data by running the caller's step functions in a fixed
 * order, and deletes the cached site icon files itself. A single atomic flag, set by Cancel from
 * another thread, is checked before each step and before each file.
 */
#include "store/TBrowsingDataCleaner.h"

#include <filesystem>

bool TBrowsingDataCleaner::IsSiteIconName(const std::string& name) {
    // A name passes only with exactly 32 lower-case hex digits followed by ".ico". For example,
    // "0123456789abcdef0123456789abcdef.ico" passes, while upper-case hex or a 35-character name
    // fails.
    if (name.size() != 36 || name.compare(32, 4, ".ico") != 0) return false;
    for (size_t i = 0; i < 32; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool TBrowsingDataCleaner::Run(const TClearChoice& choice) {
    const auto step = [this](bool chosen, const std::function<void()>& work) {
        if (cancelled_) return false;
        if (chosen && work) work();
        return true;
    };
    // The && chain stops at the first step that finds the flag set, and the final check also
    // reports a Cancel that arrived during the last step. The address list step runs the same
    // clearHistory, so with both boxes chosen it runs twice.
    return step(choice.history, steps_.clearHistory) && step(choice.history, steps_.clearSession) &&
           step(choice.downloads, steps_.clearDownloads) &&
           step(choice.cache, [this] { DeleteSiteIcons(); }) &&
           step(choice.addressList, steps_.clearHistory) && !cancelled_;
}

void TBrowsingDataCleaner::DeleteSiteIcons() {
    if (steps_.iconFolder.empty()) return;
    std::error_code ec;
    // Only the folder itself: its subfolders are the database's and the engines'.
    for (std::filesystem::directory_iterator it(steps_.iconFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (cancelled_) return;
        if (!it->is_regular_file(ec) || !IsSiteIconName(it->path().filename().string())) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);  // one that cannot go is skipped
    }
}
