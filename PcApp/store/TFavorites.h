#pragma once

#include <string>
#include <vector>

#include "store/TSqlValue.h"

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
    bool ok = false;        // false when the file could not be read at all, or was too large
    bool tooLarge = false;  // larger than TFavorites::kMaxImportBytes: not read
    int added = 0;
    int skipped = 0;  // already a favorite (or twice in the file)
    int notWeb = 0;   // smart bookmarks, scripts and browser-internal pages
    int failed = 0;   // could not be stored

    // Whether anything in the file looked like a favorite at all.
    bool FoundAny() const { return added + skipped + notWeb + failed > 0; }
};

// The user's favorites (wb_fav) with the list in display order, and the bookmark file.
class TFavorites {
public:
    static constexpr const char* kUserRanking = "65535";
    // Bookmark files of other browsers carry icons as data: addresses and reach tens of MB for
    // large collections; beyond this a file is no bookmark file a user keeps.
    static constexpr long long kMaxImportBytes = 128LL * 1024 * 1024;

    explicit TFavorites(TDb& db) : db_(db) {}

    // Addresses a favorite may have, by the browser's one rule for addresses from outside:
    // http, https and ftp, or one written without a scheme. Local files, smart bookmarks
    // (place:), scripts and browser pages are not.
    static bool IsWebAddress(const std::string& url);

    // Display order: ranking, then id. Keeps the old list when the query fails.
    std::vector<TFavInfo> FavList;

    void Load();
    // Writes never touch FavList; callers reload. The new id comes from TDb::LastInsertId.
    bool Add(const std::string& title, const std::string& url, const std::string& ranking);
    // Deleted rows are kept for the run, so that a deletion can be undone.
    bool DeleteById(const std::string& id);
    bool DeleteByUrl(const std::string& url);
    // Puts back what the latest deletion took, with its ids and places; the ids put back, none
    // when nothing is left to undo or the store refused.
    std::vector<std::string> UndoDelete();
    bool CanUndoDelete() const { return !deleted_.empty(); }
    // The title of what UndoDelete would put back.
    std::string UndoDeleteTitle() const;
    bool UpdateById(const std::string& id, const std::string& title, const std::string& url);
    bool UpdateByUrl(const std::string& title, const std::string& oldUrl,
                     const std::string& newUrl);
    bool UrlExists(const std::string& url);

    // Writes the favorites as a Netscape bookmark file (UTF-8, CR LF). The file is replaced
    // only once it is complete.
    bool ExportToFile(const std::string& path);
    // Adds every web anchor of a bookmark file, in document order, whose address is not a
    // favorite yet, all in one transaction.
    TFavImportResult ImportFromFile(const std::string& path);

private:
    void EnsureUrlIndex();
    // Deletes the rows that match, remembering them.
    bool DeleteWhere(const std::string& condition, const TSqlValue& value);

    TDb& db_;
    bool urlIndexChecked_ = false;
    std::vector<std::vector<TFavInfo>> deleted_;  // per deletion, oldest first
};
