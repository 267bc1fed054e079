#pragma once

#include <cstdint>
#include <string>

class TDb;

// The user settings of wb_config, addressed by their cfg_key. Fields are read
// directly; a caller that changes one assigns the field and then stores it with SetValue.
class TConfig {
public:
    enum Key : int {
        kSkinIndex = 1,
        kStartupMode = 2,
        kHomePage = 3,
        kFilterPopups = 4,
        kBossKeyEnabled = 5,
        kBossKey = 6,
        kDownloadFolderMode = 7,
        kDownloadFolder = 8,
        kDownloadSound = 9,
        kDownloadDeletePrompt = 10,
        kHotKeysDisabled = 11,
        kLastDownloadFolder = 12,
        kDefaultBrowserCheck = 13,
        kClearOnExit = 14,
        // Minutes a background tab stays unshown before it sleeps; "0" never. A profile
        // without the key uses kDefaultTabSleepMinutes.
        kTabSleepMinutes = 15,
        // How the engines reach the web ("Internet 属性"): "" the desktop's proxy settings,
        // "direct", or "http://host:port" / "socks5://host:port".
        kProxy = 16,
        // Connections one large download may use at once (1 to kMostDownloadConnections); a
        // profile without the key uses kDefaultDownloadConnections.
        kDownloadConnections = 17,
        // The search box's engine (0 to 3, as TSearchEngines counts them); a profile without
        // the key uses kDefaultSearchEngine.
        kSearchEngine = 18,
        // "1" while the favorites bar is hidden (Ctrl+B).
        kFavoritesBarHidden = 19,
    };
    static constexpr int kDefaultTabSleepMinutes = 30;
    static constexpr int kDefaultDownloadConnections = 4;
    static constexpr int kMostDownloadConnections = 16;
    static constexpr int kDefaultSearchEngine = 3;

    explicit TConfig(TDb& db) : db_(db) {}

    int SkinIndex = 0;
    uint8_t StartupMode = 0;
    std::string HomePage;
    bool FilterPopups = false;
    bool BossKeyEnabled = false;
    uint16_t BossKey = 0;
    uint8_t DownloadFolderMode = 0;
    std::string DownloadFolder;
    bool DownloadSound = false;
    bool DownloadDeletePrompt = false;
    bool HotKeysDisabled = false;
    std::string LastDownloadFolder;
    bool DefaultBrowserCheck = false;
    bool ClearOnExit = false;
    int TabSleepMinutes = kDefaultTabSleepMinutes;
    std::string Proxy;
    int DownloadConnections = kDefaultDownloadConnections;
    int SearchEngine = kDefaultSearchEngine;
    bool FavoritesBarHidden = false;

    // Reads every key into the fields; a missing key reads as empty text.
    void Load();
    // The stored text of a key, trimmed; "" when there is no row or the query fails.
    std::string GetValue(int key);
    // Updates the key's row, or inserts it when missing; false when nothing was stored.
    bool SetValue(int key, const std::string& value);

    static std::string BoolText(bool value) { return value ? "1" : "0"; }

private:
    TDb& db_;
};
