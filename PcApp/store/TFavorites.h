#pragma once

#include <string>
#include <unordered_map>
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
    std::string ParentId = "0";  // the folder it is in; "0" is the favorites bar itself
    bool IsFolder = false;       // a folder has a name and no address
};

// Where a favorite or folder goes when the user rearranges them.
struct TFavPlace {
    std::string id;
    std::string parentId;
};

// What an import did, so that the import window can tell the user.
struct TFavImportResult {
    bool ok = false;        // false when the file could not be read at all, or was too large
    bool tooLarge = false;  // larger than TFavorites::kMaxImportBytes: not read
    int added = 0;
    int folders = 0;  // folders made (a folder of the same name in the same place is reused)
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
    static constexpr const char* kTopLevel = "0";
    // Folders nested deeper than this in an imported file give their content to the folder
    // above them: menus that deep help no one.
    static constexpr int kMaxFolderDepth = 16;
    // Bookmark files of other browsers carry icons as data: addresses and reach tens of MB for
    // large collections; beyond this a file is no bookmark file a user keeps.
    static constexpr long long kMaxImportBytes = 128LL * 1024 * 1024;

    explicit TFavorites(TDb& db) : db_(db) {}

    // Addresses a favorite may have, by the browser's one rule for addresses from outside:
    // http, https and ftp, or one written without a scheme. Local files, smart bookmarks
    // (place:), scripts and browser pages are not.
    static bool IsWebAddress(const std::string& url);

    // Every favorite and folder in display order: ranking, then id (a folder's content is
    // ordered among itself). Keeps the old list when the query fails.
    std::vector<TFavInfo> FavList;

    // The positions in list of each folder's content in display order, by the folder's id;
    // kTopLevel holds the bar's. Content whose folder is gone counts as the bar's.
    static std::unordered_map<std::string, std::vector<size_t>> Children(
        const std::vector<TFavInfo>& list);

    void Load();
    // Writes never touch FavList; callers reload. The new id comes from TDb::LastInsertId.
    bool Add(const std::string& title, const std::string& url, const std::string& ranking,
             const std::string& parentId = kTopLevel);
    bool AddFolder(const std::string& name, const std::string& parentId = kTopLevel,
                   const std::string& ranking = kUserRanking);
    bool Rename(const std::string& id, const std::string& title);
    // Puts every listed row into its folder, ranked 1, 2, 3 ... among its folder's content in
    // list order. Each row is listed once and a folder before its content, which keeps a
    // folder out of itself; otherwise nothing changes.
    bool Arrange(const std::vector<TFavPlace>& places);
    // Deleted rows are kept for the run, so that a deletion can be undone. A folder goes with
    // everything in it.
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
    // The stored folders, in tree order, with their depth below the bar (1 for the bar's
    // own). FavList stays as it is: the bar's tags are its positions.
    std::vector<std::pair<TFavInfo, int>> Folders();

    // Writes the favorites as a Netscape bookmark file (UTF-8, CR LF): the bar's favorites at
    // the top, each folder as a heading over its own list. The file is replaced only once it
    // is complete.
    bool ExportToFile(const std::string& path);
    // Adds every web anchor of a bookmark file, in document order and in its folders, whose
    // address is not in that folder yet, all in one transaction. The toolbar folder's content
    // goes onto the bar; a folder that exists by name in the same place is filled, not made
    // twice.
    TFavImportResult ImportFromFile(const std::string& path);

private:
    // The stored rows in display order, all or the folders; rows stay as they are when the
    // query fails.
    void Rows(std::vector<TFavInfo>& rows, bool foldersOnly);
    // Profiles made before folders and the address index get them here, once.
    void EnsureSchema();
    // Deletes the rows that match and the content of folders among them, remembering them.
    bool DeleteWhere(const std::string& condition, const TSqlValue& value);
    // Whether the folder holds a favorite of that address (the index on addresses answers).
    bool UrlExistsIn(const std::string& url, const std::string& parentId);

    TDb& db_;
    bool schemaChecked_ = false;
    std::vector<std::vector<TFavInfo>> deleted_;  // per deletion, oldest first
};
