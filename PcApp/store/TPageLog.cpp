/*
 * Keeps the last session's tab addresses in wb_page_log. Saving builds one INSERT line per page
 * into a script that TDb runs as a batch, replacing puts a DELETE in front of that same script,
 * and loading reads the rows back ordered by window and then by row id.
 */
#include "store/TPageLog.h"

#include "store/TDb.h"

TPageLog::TPageLog(TDb& db) : db_(db) {
    // The column is added only once: a store that already has "win" is left alone, and a closed
    // store is not touched.
    if (db_.IsOpen() && !db_.HasColumn("wb_page_log", "win"))
        db_.Execute("ALTER TABLE wb_page_log ADD COLUMN win INTEGER NOT NULL DEFAULT 0");
}

std::string TPageLog::InsertScript(const std::vector<TPageInfo>& list) {
    std::string script;
    for (const auto& page : list) {
        // Each page becomes its own statement with the address quoted by TDb::QuoteText and the
        // window number written in as digits.
        script += "INSERT INTO wb_page_log (url, win) VALUES (" + TDb::QuoteText(page.Url) + ", " +
                  std::to_string(page.Window) + ");\r\n";
    }
    return script;
}

bool TPageLog::SaveUrls(const std::vector<TPageInfo>& list) {
    if (list.empty()) return false;
    return db_.ExecuteBatch(InsertScript(list));
}

bool TPageLog::ReplaceUrls(const std::vector<TPageInfo>& list) {
    // With an empty list the script is only the DELETE, so this empties the log, whereas SaveUrls
    // refuses an empty list.
    return db_.ExecuteBatch("DELETE FROM wb_page_log;\r\n" + InsertScript(list));
}

void TPageLog::ClearLog() {
    db_.Execute("DELETE FROM wb_page_log");
}

std::vector<TPageInfo> TPageLog::LoadUrls() {
    std::vector<TPageInfo> list;
    auto table = db_.Query("SELECT url, win FROM wb_page_log ORDER BY win, id");
    // An empty result has no column names, and FieldIndex throws on such a table, so the empty
    // case returns before any column is looked up.
    if (!table || table->RowCount() == 0) return list;
    const int url = table->FieldIndex("url");
    const int window = table->FieldIndex("win");
    for (; !table->Eof(); table->Next())
        list.push_back({table->FieldAsString(url), static_cast<int>(table->FieldAsInteger(window))});
    return list;
}

int TPageLog::CountUrls() {
    auto table = db_.Query("SELECT COUNT(id) c FROM wb_page_log");
    // COUNT has no declared type, so GetTable takes the column's kind from the first row's integer
    // value, which is what lets AsInteger read it.
    if (!table || table->RowCount() == 0) return 0;
    return static_cast<int>(table->AsInteger("c"));
}
