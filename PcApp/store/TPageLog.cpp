#include "store/TPageLog.h"

#include "store/TDb.h"

std::string TPageLog::InsertScript(const std::vector<TPageInfo>& list) {
    std::string script;
    for (const auto& page : list) {
        script += "INSERT INTO wb_page_log (url) VALUES (" + TDb::QuoteText(page.Url) + ");\r\n";
    }
    return script;
}

bool TPageLog::SaveUrls(const std::vector<TPageInfo>& list) {
    if (list.empty()) return false;
    return db_.ExecuteBatch(InsertScript(list));
}

bool TPageLog::ReplaceUrls(const std::vector<TPageInfo>& list) {
    return db_.ExecuteBatch("DELETE FROM wb_page_log;\r\n" + InsertScript(list));
}

void TPageLog::ClearLog() {
    db_.Execute("DELETE FROM wb_page_log");
}

std::vector<TPageInfo> TPageLog::LoadUrls() {
    std::vector<TPageInfo> list;
    auto table = db_.Query("SELECT url FROM wb_page_log ORDER BY id");
    if (!table || table->RowCount() == 0) return list;
    const int url = table->FieldIndex("url");
    for (; !table->Eof(); table->Next()) list.push_back({table->FieldAsString(url)});
    return list;
}

int TPageLog::CountUrls() {
    auto table = db_.Query("SELECT COUNT(id) c FROM wb_page_log");
    if (!table || table->RowCount() == 0) return 0;
    return static_cast<int>(table->AsInteger("c"));
}
