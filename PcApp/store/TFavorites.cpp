#include "store/TFavorites.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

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

}  // namespace

void TFavorites::Load() {
    EnsureUrlIndex();
    auto table =
        db_.Query("SELECT id, fav_name, fav_url, ranking FROM wb_fav ORDER BY ranking, id ASC");
    if (!table) return;
    FavList.clear();
    if (table->RowCount() == 0) return;
    for (; !table->Eof(); table->Next()) {
        TFavInfo info;
        info.Id = table->FieldAsString(0);
        info.FavName = table->FieldAsString(1);
        info.FavUrl = table->FieldAsString(2);
        info.Ranking = table->FieldAsString(3);
        FavList.push_back(std::move(info));
    }
}

bool TFavorites::Add(const std::string& title, const std::string& url, const std::string& ranking) {
    long long rank;
    if (!ParseWholeNumber(ranking, rank)) return false;
    return db_.Execute("INSERT INTO wb_fav (fav_name, fav_url, ranking) VALUES (?, ?, ?)",
                       {title, url, rank});
}

bool TFavorites::DeleteById(const std::string& id) {
    long long value;
    if (!ParseWholeNumber(id, value)) return false;
    return DeleteWhere("id = ?", value);
}

bool TFavorites::DeleteByUrl(const std::string& url) {
    return DeleteWhere("fav_url = ?", url);
}

bool TFavorites::DeleteWhere(const std::string& condition, const TSqlValue& value) {
    std::vector<TFavInfo> rows;
    const bool done = db_.Transaction([&] {
        auto table = db_.Query(
            "SELECT id, fav_name, fav_url, ranking FROM wb_fav WHERE " + condition, {value});
        if (!table) return false;
        for (; table->RowCount() > 0 && !table->Eof(); table->Next())
            rows.push_back({table->FieldAsString(0), table->FieldAsString(1),
                            table->FieldAsString(2), table->FieldAsString(3)});
        return db_.Execute("DELETE FROM wb_fav WHERE " + condition, {value});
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
            if (!ParseWholeNumber(row.Id, id) || !ParseWholeNumber(row.Ranking, rank)) return false;
            // The same id: it keeps its place among favorites of equal ranking.
            if (!db_.Execute(
                    "INSERT INTO wb_fav (id, fav_name, fav_url, ranking) VALUES (?, ?, ?, ?)",
                    {id, row.FavName, row.FavUrl, rank}))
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
    return deleted_.empty() || deleted_.back().empty() ? std::string()
                                                       : deleted_.back().front().FavName;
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
    auto table = db_.Query("SELECT id FROM wb_fav WHERE fav_url = ?", {url});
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
    for (const auto& fav : FavList) {
        out << "<DT><A HREF=\"" << EscapeHtml(fav.FavUrl) << "\" FAV_POS=\""
            << EscapeHtml(fav.Ranking) << "\" >" << EscapeHtml(fav.FavName) << "</A>\r\n";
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
    const std::vector<TBookmarkAnchor> anchors = ParseBookmarkHtml(bytes);
    bytes.clear();
    bytes.shrink_to_fit();
    EnsureUrlIndex();
    const bool stored = db_.Transaction([&] {
        for (const TBookmarkAnchor& anchor : anchors) {
            // Stored as the engines read it: a space they trim cannot hide a scheme.
            const std::string href = TrimmedAddress(anchor.href);
            if (!IsWebAddress(href)) {
                ++result.notWeb;
                continue;
            }
            if (UrlExists(href)) {
                ++result.skipped;
                continue;
            }
            long long rank;
            const std::string ranking =
                ParseWholeNumber(Trim(anchor.favPos), rank) ? std::to_string(rank) : kUserRanking;
            const std::string title = Trim(anchor.text).empty() ? href : anchor.text;
            if (Add(title, href, ranking)) {
                ++result.added;
            } else {
                ++result.failed;
            }
        }
        return true;
    });
    if (!stored) {
        // Rolled back: nothing of the file is stored.
        result = TFavImportResult{};
        result.ok = true;
        result.failed = static_cast<int>(anchors.size());
    }
    return result;
}

void TFavorites::EnsureUrlIndex() {
    // Profiles made before the index was shipped get it here, once.
    if (!urlIndexChecked_)
        urlIndexChecked_ =
            db_.Execute("CREATE INDEX IF NOT EXISTS idx_wb_fav_url ON wb_fav (fav_url)");
}
