/*
 * Reads and writes the wb_config settings one key at a time through TDb, with one query per key.
 * Load turns each stored text into its field's type, falling back to a default where a key is
 * missing and holding bounded numbers inside their range.
 */
#include "store/TConfig.h"

#include <algorithm>

#include "common/TextUtils.h"
#include "store/TDb.h"

namespace {
const char kSelect[] = "SELECT cfg_value FROM wb_config WHERE cfg_key = ?";
}

void TConfig::Load() {
    // The order is the one the settings have always been read in.
    SkinIndex = static_cast<int>(LeadingDigits(GetValue(kSkinIndex)));
    // Only the low byte of the number is kept, so "300" gives 44; the boss key keeps its low 16
    // bits in the same way.
    StartupMode = static_cast<uint8_t>(LeadingDigits(GetValue(kStartupMode)) & 0xFF);
    HomePage = GetValue(kHomePage);
    // Only the exact text "1", after trimming, turns a flag on; "true" or "2" read as off.
    FilterPopups = GetValue(kFilterPopups) == "1";
    BossKeyEnabled = GetValue(kBossKeyEnabled) == "1";
    BossKey = static_cast<uint16_t>(LeadingDigits(GetValue(kBossKey)) & 0xFFFF);
    DownloadFolderMode = static_cast<uint8_t>(LeadingDigits(GetValue(kDownloadFolderMode)) & 0xFF);
    DownloadFolder = GetValue(kDownloadFolder);
    LastDownloadFolder = GetValue(kLastDownloadFolder);
    DownloadSound = GetValue(kDownloadSound) == "1";
    DownloadDeletePrompt = GetValue(kDownloadDeletePrompt) == "1";
    HotKeysDisabled = GetValue(kHotKeysDisabled) == "1";
    DefaultBrowserCheck = GetValue(kDefaultBrowserCheck) == "1";
    ClearOnExit = GetValue(kClearOnExit) == "1";
    const std::string sleep = GetValue(kTabSleepMinutes);
    Proxy = GetValue(kProxy);
    // An empty value means the key is missing and takes the default; any number, "0" included, is
    // used as it stands.
    TabSleepMinutes =
        sleep.empty() ? kDefaultTabSleepMinutes : static_cast<int>(LeadingDigits(sleep));
    const std::string connections = GetValue(kDownloadConnections);
    // The value is held to 1..16, so "40" gives 16 and "0" gives 1.
    DownloadConnections = connections.empty()
                              ? kDefaultDownloadConnections
                              : static_cast<int>(std::clamp<int64_t>(LeadingDigits(connections), 1,
                                                                     kMostDownloadConnections));
    const std::string engine = GetValue(kSearchEngine);
    // The value is held to 0..3, so "7" gives 3 while "0" stays 0.
    SearchEngine = engine.empty() ? kDefaultSearchEngine
                                  : static_cast<int>(std::clamp<int64_t>(LeadingDigits(engine), 0, 3));
    FavoritesBarHidden = GetValue(kFavoritesBarHidden) == "1";
}

std::string TConfig::GetValue(int key) {
    auto table = db_.Query(kSelect, {key});
    if (!table || table->RowCount() == 0) return {};
    return Trim(table->FieldAsString(table->FieldIndex("cfg_value")));
}

bool TConfig::SetValue(int key, const std::string& value) {
    // The SELECT decides between UPDATE and INSERT; when it fails, nothing is written and false is
    // returned.
    auto table = db_.Query(kSelect, {key});
    if (!table) return false;
    if (table->RowCount() > 0) {
        return db_.Execute("UPDATE wb_config SET cfg_value = ? WHERE cfg_key = ?", {value, key});
    }
    return db_.Execute("INSERT INTO wb_config (cfg_key, cfg_value) VALUES (?, ?)", {key, value});
}
