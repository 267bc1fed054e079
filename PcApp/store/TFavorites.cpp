#include "store/TFavorites.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "common/AddressRule.h"
#include "common/FileUtils.h"
#include "common/TextUtils.h"
#include "store/BookmarkHtml.h"
#include "store/TDb.h"

namespace {

// Ids and rankings reach SQL only as checked whole numbers.
bool ParseWholeNumber(const std::string& text, long long& value) {
    if (text.empty() || text.size() > 18) return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    value = std::stoll(text);
    return true;
}

TFavInfo RowOf(TSQLiteTable& table) {
    TFavInfo info;
    info.Id = table.FieldAsString(0);
    info.FavName = table.FieldAsString(1);
    info.FavUrl = table.FieldAsString(2);
    info.Ranking = table.FieldAsString(3);
    info.ParentId = table.FieldAsString(4);
    info.IsFolder = table.FieldAsInteger(5) != 0;
    return info;
}

}  // namespace

void TFavorites::Load() {
    Rows(FavList, false);
}

void TFavorites::Rows(std::vector<TFavInfo>& rows, bool foldersOnly) {
    EnsureSchema();
    auto table =
        db_.Query(std::string("SELECT id, fav_name, fav_url, ranking, parent_id, "
                              "is_folder FROM wb_fav ") +
                  (foldersOnly ? "WHERE is_folder = 1 " : "") + "ORDER BY ranking, id ASC");
    if (!table) return;
    rows.clear();
    if (table->RowCount() == 0) return;
    for (; !table->Eof(); table->Next()) rows.push_back(RowOf(*table));
}

std::unordered_map<std::string, std::vector<size_t>> TFavorites::Children(
    const std::vector<TFavInfo>& list) {
    std::unordered_set<std::string> folders;
    for (const TFavInfo& row : list)
        if (row.IsFolder) folders.insert(row.Id);
    std::unordered_map<std::string, std::vector<size_t>> children;
    children[kTopLevel];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& parent = list[i].ParentId;
        children[folders.count(parent) > 0 ? parent : std::string(kTopLevel)].push_back(i);
    }
    return children;
}

std::vector<std::pair<TFavInfo, int>> TFavorites::Folders() {
    std::vector<TFavInfo> list;
    Rows(list, true);
    const auto children = Children(list);
    std::vector<std::pair<TFavInfo, int>> folders;
    // Tree order without recursion: a folder's subfolders follow it before its next sibling.
    std::vector<std::pair<size_t, int>> pending;
    auto push = [&](const std::string& parent, int depth) {
        const auto it = children.find(parent);
        if (it == children.end()) return;
        for (auto k = it->second.rbegin(); k != it->second.rend(); ++k)
            if (list[*k].IsFolder) pending.emplace_back(*k, depth);
    };
    push(kTopLevel, 1);
    while (!pending.empty()) {
        const auto [index, depth] = pending.back();
        pending.pop_back();
        folders.emplace_back(list[index], depth);
        // A folder that is its own ancestor in a damaged store is shown once.
        if (folders.size() <= list.size()) push(list[index].Id, depth + 1);
    }
    return folders;
}

bool TFavorites::Add(const std::string& title, const std::string& url, const std::string& ranking,
                     const std::string& parentId) {
    long long rank;
    long long parent;
    if (!ParseWholeNumber(ranking, rank) || !ParseWholeNumber(parentId, parent)) return false;
    EnsureSchema();
    return db_.Execute(
        "INSERT INTO wb_fav (fav_name, fav_url, ranking, parent_id) VALUES (?, ?, ?, ?)",
        {title, url, rank, parent});
}

bool TFavorites::AddFolder(const std::string& name, const std::string& parentId,
                           const std::string& ranking) {
    long long rank;
    long long parent;
    if (!ParseWholeNumber(ranking, rank) || !ParseWholeNumber(parentId, parent)) return false;
    EnsureSchema();
    return db_.Execute(
        "INSERT INTO wb_fav (fav_name, fav_url, ranking, parent_id, is_folder) "
        "VALUES (?, '', ?, ?, 1)",
        {name, rank, parent});
}

bool TFavorites::Rename(const std::string& id, const std::string& title) {
    long long value;
    if (!ParseWholeNumber(id, value)) return false;
    return db_.Execute("UPDATE wb_fav SET fav_name = ? WHERE id = ?", {title, value});
}

bool TFavorites::Arrange(const std::vector<TFavPlace>& places) {
    std::unordered_map<std::string, long long> placedFolders;  // id -> rankings given so far
    placedFolders[kTopLevel] = 0;
    std::vector<std::array<long long, 3>> rows;  // id, parent, ranking
    for (const TFavPlace& place : places) {
        long long id;
        long long parent;
        const auto folder = placedFolders.find(place.parentId);
        if (!ParseWholeNumber(place.id, id) || !ParseWholeNumber(place.parentId, parent) ||
            folder == placedFolders.end())
            return false;
        rows.push_back({id, parent, ++folder->second});
        if (!placedFolders.emplace(place.id, 0).second) return false;
    }
    EnsureSchema();
    return db_.Transaction([&] {
        for (const auto& row : rows)
            if (!db_.Execute("UPDATE wb_fav SET parent_id = ?, ranking = ? WHERE id = ?",
                             {row[1], row[2], row[0]}))
                return false;
        return true;
    });
}

bool TFavorites::DeleteById(const std::string& id) {
    long long value;
    if (!ParseWholeNumber(id, value)) return false;
    return DeleteWhere("id = ?", value);
}

bool TFavorites::DeleteByUrl(const std::string& url) {
    return DeleteWhere("fav_url = ? AND is_folder = 0", url);
}

bool TFavorites::DeleteWhere(const std::string& condition, const TSqlValue& value) {
    EnsureSchema();
    // The rows and, below folders among them, all their content; UNION stops at a row met
    // twice, so even a damaged store with a circle of folders ends.
    const std::string rowsAndContent =
        "WITH RECURSIVE gone(id) AS (SELECT id FROM wb_fav WHERE " + condition +
        " UNION SELECT wb_fav.id FROM wb_fav JOIN gone ON wb_fav.parent_id = gone.id) ";
    std::vector<TFavInfo> rows;
    const bool done = db_.Transaction([&] {
        auto table = db_.Query(rowsAndContent +
                                   "SELECT id, fav_name, fav_url, ranking, parent_id, is_folder "
                                   "FROM wb_fav WHERE id IN gone ORDER BY ranking, id",
                               {value});
        if (!table) return false;
        for (; table->RowCount() > 0 && !table->Eof(); table->Next()) rows.push_back(RowOf(*table));
        return db_.Execute(rowsAndContent + "DELETE FROM wb_fav WHERE id IN gone", {value});
    });
    if (done && !rows.empty()) deleted_.push_back(std::move(rows));
    return done;
}

std::vector<std::string> TFavorites::UndoDelete() {
    if (deleted_.empty()) return {};
    const std::vector<TFavInfo>& rows = deleted_.back();
    const bool done = db_.Transaction([&] {
        for (const TFavInfo& row : rows) {
            long long id = 0;
            long long rank = 0;
            long long parent = 0;
            if (!ParseWholeNumber(row.Id, id) || !ParseWholeNumber(row.Ranking, rank) ||
                !ParseWholeNumber(row.ParentId, parent))
                return false;
            // The same id: it keeps its place among favorites of equal ranking, and its
            // content finds it again.
            if (!db_.Execute("INSERT INTO wb_fav (id, fav_name, fav_url, ranking, parent_id, "
                             "is_folder) VALUES (?, ?, ?, ?, ?, ?)",
                             {id, row.FavName, row.FavUrl, rank, parent, row.IsFolder ? 1 : 0}))
                return false;
        }
        return true;
    });
    if (!done) return {};
    std::vector<std::string> ids;
    for (const TFavInfo& row : rows) ids.push_back(row.Id);
    deleted_.pop_back();
    return ids;
}

std::string TFavorites::UndoDeleteTitle() const {
    if (deleted_.empty() || deleted_.back().empty()) return {};
    // A folder deleted with its content is named by the folder.
    const std::vector<TFavInfo>& rows = deleted_.back();
    for (const TFavInfo& row : rows) {
        bool inside = false;
        for (const TFavInfo& other : rows) inside = inside || other.Id == row.ParentId;
        if (!inside) return row.FavName;
    }
    return rows.front().FavName;
}

bool TFavorites::UpdateById(const std::string& id, const std::string& title,
                            const std::string& url) {
    long long value;
    if (!ParseWholeNumber(id, value)) return false;
    return db_.Execute("UPDATE wb_fav SET fav_name = ?, fav_url = ? WHERE id = ?",
                       {title, url, value});
}

bool TFavorites::UpdateByUrl(const std::string& title, const std::string& oldUrl,
                             const std::string& newUrl) {
    return db_.Execute("UPDATE wb_fav SET fav_name = ?, fav_url = ? WHERE fav_url = ?",
                       {title, newUrl, oldUrl});
}

bool TFavorites::UrlExists(const std::string& url) {
    auto table = db_.Query("SELECT id FROM wb_fav WHERE fav_url = ? LIMIT 1", {url});
    return table && table->RowCount() > 0;
}

bool TFavorites::UrlExistsIn(const std::string& url, const std::string& parentId) {
    long long parent;
    if (!ParseWholeNumber(parentId, parent)) return false;
    auto table = db_.Query(
        "SELECT id FROM wb_fav WHERE fav_url = ? AND parent_id = ? AND is_folder = 0 LIMIT 1",
        {url, parent});
    return table && table->RowCount() > 0;
}

bool TFavorites::ExportToFile(const std::string& path) {
    Load();
    std::ostringstream out;
    const char* const kHead[] = {
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
        "<!-- This is an automatically generated file.",
        "It will be read and overwritten.",
        "Do Not Edit! -->",
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
        "<TITLE>Bookmarks</TITLE>",
        "<H1>Bookmarks</H1>",
        "<DL>",
        "<p>",
    };
    for (const char* line : kHead) out << line << "\r\n";
    const auto children = Children(FavList);
    // Tree order without recursion: per open level, its content and how much of it is written.
    struct TLevel {
        const std::vector<size_t>* content;
        size_t next;
    };
    std::vector<TLevel> levels{{&children.at(kTopLevel), 0}};
    size_t written = 0;
    while (!levels.empty()) {
        TLevel& level = levels.back();
        // The bar's favorites stand unindented, as in files without folders.
        const std::string indent(4 * (levels.size() - 1), ' ');
        if (level.next == level.content->size()) {
            levels.pop_back();
            if (!levels.empty()) out << std::string(4 * (levels.size() - 1), ' ') << "</DL><p>\r\n";
            continue;
        }
        const TFavInfo& fav = FavList[(*level.content)[level.next++]];
        if (!fav.IsFolder) {
            out << indent << "<DT><A HREF=\"" << EscapeHtml(fav.FavUrl) << "\" FAV_POS=\""
                << EscapeHtml(fav.Ranking) << "\" >" << EscapeHtml(fav.FavName) << "</A>\r\n";
            continue;
        }
        out << indent << "<DT><H3 FAV_POS=\"" << EscapeHtml(fav.Ranking) << "\">"
            << EscapeHtml(fav.FavName) << "</H3>\r\n"
            << indent << "<DL><p>\r\n";
        const auto content = children.find(fav.Id);
        static const std::vector<size_t> kEmpty;
        // A damaged store's circle of folders is written once round.
        const bool again = ++written > FavList.size();
        levels.push_back({content == children.end() || again ? &kEmpty : &content->second, 0});
    }
    out << "</DL>\r\n</p>\r\n";

    // Written beside the target and renamed over it, so a failure never leaves the user with
    // half a file where a good one was.
    return WriteFileSafely(path, out.str());
}

bool TFavorites::IsWebAddress(const std::string& url) {
    return !OpenableAddress(url, TAddressSource::Favorite).empty();
}

TFavImportResult TFavorites::ImportFromFile(const std::string& path) {
    TFavImportResult result;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return result;
    const std::streamoff size = in.tellg();
    if (size < 0) return result;
    if (size > kMaxImportBytes) {
        result.tooLarge = true;
        return result;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    if (in.gcount() != size) return result;
    result.ok = true;
    EnsureSchema();
    // The store's folders by place and name, asked once: a file of thousands of folders must
    // not look through the whole table for each.
    std::vector<TFavInfo> existing;
    Rows(existing, true);
    std::unordered_map<std::string, std::string> folderIds;
    const auto key = [](const std::string& place, const std::string& name) {
        return place + '\n' + name;
    };
    for (const TFavInfo& folder : existing)
        folderIds.emplace(key(folder.ParentId, folder.FavName), folder.Id);
    // Each item is stored as the scan reads it: no list of the whole file is kept, so the
    // memory an import takes is the file's and its text's, however many anchors it holds.
    int anchors = 0;
    const bool stored = db_.Transaction([&] {
        // Per folder of the file (by its position among the items), the folder of the store
        // its content goes into, and its depth.
        struct TPlace {
            std::string folder;
            int depth = 0;
        };
        std::unordered_map<int, TPlace> places;
        int position = -1;
        bool toolbarSeen = false;
        ScanBookmarkHtml(std::move(bytes), [&](const TBookmarkItem& item) {
            ++position;
            const TPlace* parent = item.parent < 0 ? nullptr : &places[item.parent];
            const std::string place = parent ? parent->folder : std::string(kTopLevel);
            long long rank;
            const std::string ranking =
                ParseWholeNumber(Trim(item.favPos), rank) ? std::to_string(rank) : kUserRanking;
            if (item.folder) {
                TPlace& own = places[position];
                own.depth = parent ? parent->depth : 0;
                own.folder = place;
                // Another browser's bookmarks bar is this one's.
                if (item.toolbar && item.parent < 0 && !toolbarSeen) {
                    toolbarSeen = true;
                    return;
                }
                if (own.depth >= kMaxFolderDepth) return;
                ++own.depth;
                const std::string name = Trim(item.text).empty() ? "未命名文件夹" : item.text;
                const auto known = folderIds.find(key(place, name));
                if (known != folderIds.end()) {
                    own.folder = known->second;
                    return;
                }
                if (!AddFolder(name, place, ranking)) return;  // its content is kept one level up
                own.folder = std::to_string(db_.LastInsertId());
                folderIds.emplace(key(place, name), own.folder);
                ++result.folders;
                return;
            }
            ++anchors;
            // Stored as the engines read it: a space they trim cannot hide a scheme.
            const std::string href = TrimmedAddress(item.href);
            if (!IsWebAddress(href)) {
                ++result.notWeb;
                return;
            }
            if (UrlExistsIn(href, place)) {
                ++result.skipped;
                return;
            }
            const std::string title = Trim(item.text).empty() ? href : item.text;
            if (Add(title, href, ranking, place)) {
                ++result.added;
            } else {
                ++result.failed;
            }
        });
        return true;
    });
    if (!stored) {
        // Rolled back: nothing of the file is stored.
        result = TFavImportResult{};
        result.ok = true;
        result.failed = anchors;
    }
    return result;
}

void TFavorites::EnsureSchema() {
    if (schemaChecked_ || !db_.IsOpen()) return;
    // Rows from before folders stay where they were: on the bar.
    if (!db_.HasColumn("wb_fav", "parent_id") &&
        !db_.Execute("ALTER TABLE wb_fav ADD COLUMN parent_id INTEGER NOT NULL DEFAULT 0"))
        return;
    if (!db_.HasColumn("wb_fav", "is_folder") &&
        !db_.Execute("ALTER TABLE wb_fav ADD COLUMN is_folder INTEGER NOT NULL DEFAULT 0"))
        return;
    schemaChecked_ = db_.Execute("CREATE INDEX IF NOT EXISTS idx_wb_fav_url ON wb_fav (fav_url)");
}
