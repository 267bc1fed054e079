#include "store/THistory.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>

#include "common/TextUtils.h"
#include "common/TimeUtils.h"
#include "store/TDb.h"

namespace {

constexpr int kSearchLimit = 6;
// Candidates taken from the search index before the exact LIKE decides; the index folds
// case beyond ASCII, so a few candidates may fall out.
constexpr int kCandidates = 64;
// A trigram whose 64th newest row is nearer than this to the newest row is in more than one
// row of 32: common.
constexpr long long kCommonDistance = kCandidates * 32;

// A search index beside wb_history: a trigram full-text table over the address and the title
// that answers '%text%' without scanning every row. New profiles have it from the shipped
// database; its triggers keep it in step with every insert, delete and change, whoever writes
// the table. A profile without it gets it built by BuildSearchIndex, in short steps.
const char* const kOldIndex =
    "DROP TRIGGER IF EXISTS wb_history_url_ai;\n"
    "DROP TRIGGER IF EXISTS wb_history_url_ad;\n"
    "DROP TRIGGER IF EXISTS wb_history_url_au;\n"
    "DROP TABLE IF EXISTS wb_history_url;\n";
const char* const kIndexTable =
    "CREATE VIRTUAL TABLE IF NOT EXISTS wb_history_text USING fts5("
    "site_url, site_name, content='wb_history', content_rowid='id', tokenize='trigram');\n"
    "CREATE TRIGGER IF NOT EXISTS wb_history_text_ai AFTER INSERT ON wb_history BEGIN "
    "INSERT INTO wb_history_text (rowid, site_url, site_name) "
    "VALUES (new.id, new.site_url, new.site_name); END;\n";
// Created last: a delete sent to the index for a row it does not hold yet would damage it.
const char* const kIndexUpkeep =
    "CREATE TRIGGER IF NOT EXISTS wb_history_text_ad AFTER DELETE ON wb_history BEGIN "
    "INSERT INTO wb_history_text (wb_history_text, rowid, site_url, site_name) "
    "VALUES ('delete', old.id, old.site_url, old.site_name); END;\n"
    "CREATE TRIGGER IF NOT EXISTS wb_history_text_au AFTER UPDATE OF site_url, site_name "
    "ON wb_history BEGIN "
    "INSERT INTO wb_history_text (wb_history_text, rowid, site_url, site_name) "
    "VALUES ('delete', old.id, old.site_url, old.site_name); "
    "INSERT INTO wb_history_text (rowid, site_url, site_name) "
    "VALUES (new.id, new.site_url, new.site_name); END;\n";
// Rows indexed per step: each step holds the database for a moment only.
constexpr long long kIndexStep = 2000;
// At most this many of the text's trigrams are weighed for the index; the rows it finds are
// then checked against the whole text. Longer texts are no address anyone types.
constexpr size_t kWeighedTrigrams = 16;
constexpr size_t kMaxSearchChars = 512;
// How many of the latest rows are looked at before the index is asked, and how many at most
// without it.
constexpr long long kRecentRows = 2000;
constexpr long long kUnindexedRows = 50000;
// The latest rows are looked at in slices of this many, and no further slice is begun once
// this much time went by.
constexpr long long kScanSlice = 5000;
constexpr std::chrono::milliseconds kScanBudget{3};

bool IsWholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The longest run of the pattern text without wildcards: the index only helps when it
// holds at least one trigram.
// The longest run of characters (not bytes: trigrams are made of characters) without a
// wildcard.
size_t LongestLiteralRun(const std::string& text) {
    size_t best = 0;
    size_t run = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        run = (c == '%' || c == '_') ? 0 : run + 1;
        if (run > best) best = run;
    }
    return best;
}

size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// A text as one phrase of the index's query language.
std::string QuotedPhrase(const std::string& text) {
    std::string phrase = "\"";
    for (const char c : text) {
        if (c == '"') phrase += '"';
        phrase += c;
    }
    return phrase + '"';
}

}  // namespace

THistory::THistory(TDb& db) : db_(db) {
    Now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    // Profiles from before the failed pages were kept.
    db_.Execute(
        "CREATE TABLE IF NOT EXISTS wb_failed_page (site_url varchar(255) NOT NULL PRIMARY KEY)");
    auto complete = db_.Query(
        "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name = 'wb_history_text_ad'");
    searchIndex_ = complete && complete->RowCount() > 0;
}

bool THistory::NeedsSearchIndex() const {
    return !searchIndex_;
}

bool THistory::BuildSearchIndex(const std::function<bool()>& stop) {
    if (searchIndex_) return true;
    long long upTo = 0;
    // The table and its insert trigger, and the last row the steps below index; rows after it
    // reach the index through the trigger. An index left half built by an earlier run starts
    // over.
    const bool begun = db_.Transaction([&] {
        auto existing = db_.Query(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'wb_history_text'");
        if (!existing) return false;
        if (existing->RowCount() > 0 &&
            !db_.ExecuteBatch("DROP TRIGGER IF EXISTS wb_history_text_ai;\n"
                              "DROP TABLE wb_history_text;"))
            return false;
        if (!db_.ExecuteBatch(std::string(kOldIndex) + kIndexTable)) return false;
        auto last = db_.Query("SELECT COALESCE(MAX(id), 0) AS n FROM wb_history");
        if (!last || last->RowCount() == 0) return false;
        upTo = last->AsInteger("n");
        return true;
    });
    if (!begun) return false;  // without the full-text module the search stays a plain scan
    for (long long from = 0; from < upTo; from += kIndexStep) {
        if (stop && stop()) return false;
        if (!db_.Execute("INSERT INTO wb_history_text (rowid, site_url, site_name) "
                         "SELECT id, site_url, site_name FROM wb_history "
                         "WHERE id > ? AND id <= ?",
                         {from, std::min(from + kIndexStep, upTo)}))
            return false;
    }
    if (!db_.ExecuteBatch(kIndexUpkeep)) return false;
    searchIndex_ = true;
    return true;
}

std::vector<THistoryInfo> THistory::Rows(const std::string& sql, const TSqlParams& params) {
    std::vector<THistoryInfo> list;
    auto table = db_.Query(sql, params);
    if (!table || table->RowCount() == 0) return list;
    const int id = table->FieldIndex("id");
    const int name = table->FieldIndex("site_name");
    const int url = table->FieldIndex("site_url");
    const int time = table->FieldIndex("create_time");
    for (; !table->Eof(); table->Next()) {
        THistoryInfo info;
        info.Id = table->FieldAsString(id);
        info.SiteName = table->FieldAsString(name);
        info.SiteUrl = table->FieldAsString(url);
        info.CreateTime = table->FieldAsInteger(time);
        list.push_back(std::move(info));
    }
    return list;
}

bool THistory::Add(const THistoryInfo& info) {
    const int64_t now = Now();
    const int64_t midnight = LocalDateTimeToUnix(StartOfDay(UnixToLocalDateTime(now)));
    const int closed = info.IsClose ? 1 : 0;
    // "+id" keeps the planner on the time index (today's rows only) instead of walking every
    // row newest first to save a sort.
    auto today = db_.Query(
        "SELECT * FROM wb_history WHERE site_url = ? AND create_time >= ? ORDER BY +id DESC",
        {info.SiteUrl, midnight});
    if (!today) return false;
    if (today->RowCount() > 0) {
        const long long id = std::stoll(today->AsString("id"));
        // The title a page ends with is its title (a page that names itself late, or reads
        // itself again in the right character set); an empty one keeps what is there.
        if (!Trim(info.SiteName).empty() && today->AsString("site_name") != info.SiteName)
            return db_.Execute(
                "UPDATE wb_history SET site_name = ?, create_time = ?, isclose = ? WHERE id = ?",
                {info.SiteName, now, closed, id});
        return db_.Execute("UPDATE wb_history SET create_time = ?, isclose = ? WHERE id = ?",
                           {now, closed, id});
    }
    return db_.Execute(
        "INSERT INTO wb_history (site_name, site_url, create_time, isclose) VALUES (?, ?, ?, ?)",
        {info.SiteName, info.SiteUrl, now, closed});
}

void THistory::Clear() {
    db_.Execute("DELETE FROM wb_history");
    db_.Execute("DELETE FROM wb_failed_page");
}

bool THistory::SetFailed(const std::string& url, bool failed) {
    return failed ? db_.Execute("INSERT OR IGNORE INTO wb_failed_page (site_url) VALUES (?)", {url})
                  : db_.Execute("DELETE FROM wb_failed_page WHERE site_url = ?", {url});
}

bool THistory::DeleteById(const std::string& id) {
    if (!IsWholeNumber(id)) return false;
    return db_.Execute("DELETE FROM wb_history WHERE id = ?",
                       {static_cast<long long>(std::stoll(id))});
}

std::vector<THistoryInfo> THistory::Search(const std::string& text) {
    if (CharacterCount(text) > kMaxSearchChars) return {};
    const std::string pattern = "%" + text + "%";
    // Asked once per search: every step below counts back from it.
    const long long top = NewestId();
    const bool indexed = searchIndex_ && LongestLiteralRun(text) >= 3;
    // Without the index (texts of fewer than three characters, or while it is being built) a
    // look at the whole table can take a long time on a large history: the suggestions then
    // come from the latest visits only, as many as the time allows.
    if (!indexed) return LatestMatches(pattern, kUnindexedRows, top);
    // The newest rows first: a common text finds its six among them at once.
    auto found = LatestMatches(pattern, kRecentRows, top);
    if (found.size() >= kSearchLimit) return found;
    // Every row holding the whole text holds its rare stretches: the index finds the rows
    // holding those, newest first, and the rows' own text is tested against the whole text.
    const std::string phrase = RareStretches(text, top);
    // Only common trigrams: the index would walk most rows, and the matches are likely
    // recent anyway.
    if (phrase.empty()) return LatestMatches(pattern, kUnindexedRows, top);
    auto candidates = db_.Query(
        "SELECT rowid FROM wb_history_text WHERE wb_history_text MATCH ?1 "
        "AND (site_url LIKE ?2 OR site_name LIKE ?2) ORDER BY rowid DESC LIMIT ?3",
        {phrase, pattern, kCandidates});
    if (!candidates || candidates->RowCount() == 0) return found;
    // One statement text whatever the number of candidates (the unused places are NULL, which
    // no id equals), so that the prepared statement is kept and used again on every key.
    static const std::string marks = [] {
        std::string text;
        for (int i = 0; i < kCandidates; ++i) text += (i ? ",?" : "?") + std::to_string(i + 2);
        return text;
    }();
    TSqlParams params = {pattern};
    for (; !candidates->Eof(); candidates->Next())
        params.emplace_back(candidates->FieldAsInteger(0));
    params.resize(kCandidates + 1);
    return Rows("SELECT * FROM wb_history WHERE id IN (" + marks +
                    ") AND (site_url LIKE ?1 OR site_name LIKE ?1) ORDER BY id DESC LIMIT 0, 6",
                params);
}

long long THistory::NewestId() {
    auto newest = db_.Query("SELECT COALESCE(MAX(id), 0) AS id FROM wb_history");
    return newest && newest->RowCount() ? newest->AsInteger("id") : 0;
}

std::string THistory::RareStretches(const std::string& text, long long top) {
    // A trigram found in most rows (the "www", "com" and "http" of every address) costs the
    // index a walk through all of them; one found in few costs little. How far back its 64th
    // newest row lies tells which is which, after a look at 64 entries only.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    // Per trigram of the text, in order: how far back (-1: it holds a wildcard, or is not
    // weighed). The ends of a text are weighed first, from both sides: an address's rare part
    // (a path, a number) is mostly at its end, a title's or a host's at its start.
    const size_t count = starts.size() >= 4 ? starts.size() - 3 : 0;
    std::vector<long long> distance(count, -1);
    std::map<std::string, long long> weighed;
    for (size_t step = 0; step < count && weighed.size() < kWeighedTrigrams; ++step) {
        const size_t k = step % 2 ? count - 1 - step / 2 : step / 2;
        const std::string trigram = text.substr(starts[k], starts[k + 3] - starts[k]);
        if (trigram.find_first_of("%_") != std::string::npos) continue;
        // The index folds case; so does the weighing, once per trigram.
        std::string key = trigram;
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        auto known = weighed.find(key);
        if (known == weighed.end()) {
            auto probe = db_.Query(
                "SELECT rowid FROM wb_history_text WHERE wb_history_text MATCH ?1 "
                "ORDER BY rowid DESC LIMIT 1 OFFSET ?2",
                {QuotedPhrase(trigram), static_cast<long long>(kCandidates - 1)});
            known = weighed
                        .emplace(key, probe && probe->RowCount() ? top - probe->FieldAsInteger(0)
                                                                 : top + 1)
                        .first;
        }
        distance[k] = known->second;
    }
    // Each stretch of the text made of trigrams that are not common is a phrase few rows
    // hold; a row holding the text holds them all.
    std::string query;
    for (size_t first = 0; first < distance.size(); ++first) {
        if (distance[first] < kCommonDistance) continue;
        size_t last = first;
        while (last + 1 < distance.size() && distance[last + 1] >= kCommonDistance) ++last;
        if (!query.empty()) query += " AND ";
        query += QuotedPhrase(text.substr(starts[first], starts[last + 3] - starts[first]));
        first = last;
    }
    return query;
}

std::vector<THistoryInfo> THistory::LatestMatches(const std::string& pattern, long long rows,
                                                  long long top) {
    // In slices, newest first, until six are found, the rows are looked at or the time is up:
    // a text that matches nothing recent costs the same bounded moment on any history.
    const auto start = std::chrono::steady_clock::now();
    std::vector<THistoryInfo> found;
    for (long long upper = top; upper > top - rows && upper > 0; upper -= kScanSlice) {
        const long long lower = std::max(upper - kScanSlice, top - rows);
        auto slice = Rows(
            "SELECT * FROM wb_history WHERE id > ?2 AND id <= ?3 "
            "AND (site_url LIKE ?1 OR site_name LIKE ?1) ORDER BY id DESC LIMIT ?4",
            {pattern, lower, upper, static_cast<long long>(kSearchLimit - found.size())});
        for (auto& row : slice) found.push_back(std::move(row));
        if (found.size() >= kSearchLimit || std::chrono::steady_clock::now() - start >= kScanBudget)
            break;
    }
    return found;
}

std::vector<THistoryInfo> THistory::GetRange(int64_t from, int64_t to) {
    return Rows(
        "SELECT * FROM wb_history WHERE create_time <= ? AND create_time >= ? ORDER BY create_time "
        "DESC",
        {to, from});
}

int64_t THistory::NearestVisit(int64_t t, bool before) {
    auto found =
        db_.Query(before ? "SELECT MAX(create_time) AS t FROM wb_history WHERE create_time < ?"
                         : "SELECT MIN(create_time) AS t FROM wb_history WHERE create_time > ?",
                  {t});
    if (!found || found->RowCount() == 0 || found->AsString("t").empty()) return 0;
    return found->AsInteger("t");
}

std::string THistory::TitleOf(const std::string& url) {
    const auto rows = Rows(
        "SELECT * FROM wb_history WHERE site_url = ? AND site_name <> '' ORDER BY id DESC "
        "LIMIT 1",
        {url});
    return rows.empty() ? std::string() : rows[0].SiteName;
}

std::vector<THistoryInfo> THistory::MostVisited(int limit) {
    // Rows of closings count as visits too: the page was open that day.
    return Rows(
        "SELECT h.* FROM wb_history h JOIN (SELECT MAX(id) AS last, COUNT(*) AS n FROM "
        "wb_history WHERE create_time >= ? AND site_url LIKE 'http%' AND site_url NOT IN "
        "(SELECT site_url FROM wb_failed_page) GROUP BY site_url) g "
        "ON h.id = g.last ORDER BY g.n DESC, h.create_time DESC LIMIT ?",
        {Now() - 30 * 86400, static_cast<long long>(limit)});
}

std::vector<THistoryInfo> THistory::GetClosed() {
    return Rows("SELECT * FROM wb_history WHERE isclose = 1 ORDER BY create_time DESC LIMIT 0, 10",
                {});
}
