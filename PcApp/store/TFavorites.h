#pragma once

#include <string>
#include <vector>

class TDb;

// One favorite as the bar and menus show it.
struct TFavInfo {
    std::string Id;
    std::string FavName;
    std::string FavUrl;
    std::string Ranking;
    int ImageIndex = 0;  // position in the favorites bar's image list, set when the bar is built
    int Spare = 0;       // the bar's scratch while it reorders
};

// What an import did, so that the import window can tell the user.
struct TFavImportResult {
    bool ok = false;  // false only when the file could not be read at all
    int added = 0;
    int skipped = 0;  // already a favorite
    int failed = 0;   // could not be stored
};

// The user's favorites (wb_fav) with the list in display order, and the bookmark file.
class TFavorites {
public:
    static constexpr const char* kUserRanking = "65535";

    explicit TFavorites(TDb& db) : db_(db) {}

    // Display order: ranking, then id. Keeps the old list when the query fails.
    std::vector<TFavInfo> FavList;

    void Load();
    // Writes never touch FavList; callers reload. The new id comes from TDb::LastInsertId.
    bool Add(const std::string& title, const std::string& url, const std::string& ranking);
    bool DeleteById(const std::string& id);
    bool DeleteByUrl(const std::string& url);
    bool UpdateById(const std::string& id, const std::string& title, const std::string& url);
    bool UpdateByUrl(const std::string& title, const std::string& oldUrl,
                     const std::string& newUrl);
    bool UrlExists(const std::string& url);

    // Writes the favorites as a Netscape bookmark file (UTF-8, CR LF). The file is replaced
    // only once it is complete.
    bool ExportToFile(const std::string& path);
    // Adds every anchor of a bookmark file, in document order, whose address is not a
    // favorite yet.
    TFavImportResult ImportFromFile(const std::string& path);

private:
    TDb& db_;
};
