/*
 * Wraps one SQLite connection behind a recursive mutex. Query reads, while Execute and
 * ExecuteBatch write through InTransaction. Transaction lets a caller group many writes: it sets
 * inTransaction_, so InTransaction runs their work in place instead of opening its own
 * transaction. On a closed store, queries and writes return nullptr, false or 0.
 */
#include "store/TDb.h"

#include <sstream>

#include "common/FileUtils.h"
#include "common/Log.h"
#include "common/TextUtils.h"

TDb::~TDb() {
    Close();
}

bool TDb::Open(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    dbPath_ = path;
    // The old connection is dropped before the new path is checked, so a failed Open leaves the
    // store closed while DbPath still names the path.
    database_.reset();
    if (!FileExists(path)) return false;
    try {
        database_ = std::make_unique<TSQLiteDatabase>(path);
    } catch (const ESQLiteException& e) {
        DebugOutput(e.what());
        return false;
    }
    return true;
}

void TDb::Close() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    database_.reset();
}

bool TDb::IsOpen() const {
    return database_ != nullptr;
}

std::unique_ptr<TSQLiteTable> TDb::Query(const std::string& sql, const TSqlParams& params) {
    if (sql.empty()) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!database_) return nullptr;
    try {
        return database_->GetTable(sql, params);
    } catch (const ESQLiteException&) {
        return nullptr;
    }
}

bool TDb::Execute(const std::string& sql, const TSqlParams& params) {
    if (sql.empty()) return false;
    // The lambda dereferences database_ only inside InTransaction, which checks it under the lock
    // first.
    return InTransaction(sql, [&] { database_->ExecSQL(sql, params); });
}

bool TDb::InTransaction(const std::string& text, const std::function<void()>& work) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Inside a caller's Transaction no BEGIN is issued, and a failure is only logged; the caller's
    // work decides whether everything is kept.
    if (database_ && inTransaction_) {
        try {
            work();
            return true;
        } catch (const ESQLiteException&) {
            DebugOutput(text);
            return false;
        }
    }
    if (database_) {
        try {
            database_->BeginTransaction();
            work();
            database_->Commit();
            return true;
        } catch (const ESQLiteException&) {
            try {
                database_->Rollback();
            } catch (const ESQLiteException&) {
            }
        }
    }
    DebugOutput(text);
    return false;
}

bool TDb::Transaction(const std::function<bool()>& work) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Transactions do not nest: a call made from inside work returns false without running it.
    if (!database_ || inTransaction_) return false;
    try {
        database_->BeginTransaction();
    } catch (const ESQLiteException&) {
        return false;
    }
    inTransaction_ = true;
    bool keep = false;
    try {
        keep = work();
    } catch (...) {
        inTransaction_ = false;
        try {
            database_->Rollback();
        } catch (const ESQLiteException&) {
        }
        throw;
    }
    inTransaction_ = false;
    try {
        if (keep) {
            database_->Commit();
            return true;
        }
        database_->Rollback();
    } catch (const ESQLiteException&) {
        try {
            database_->Rollback();
        } catch (const ESQLiteException&) {
        }
    }
    return false;
}

bool TDb::ExecuteBatch(const std::string& text) {
    if (text.empty()) return false;
    std::vector<std::string> lines;
    std::string line;
    // Each line break ends a line, and "\r\n" counts as a single break, so "a;\r\nb;" gives two
    // lines, not three.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    lines.push_back(line);

    return InTransaction(text, [&] {
        for (const auto& raw : lines) {
            const std::string statement = Trim(raw);
            // A statement runs only from a line that ends in ";" after trimming, so each statement
            // must sit on one line; QuoteText keeps text values on one line for this reason.
            if (statement.empty() || statement.back() != ';') continue;
            database_->ExecSQL(statement);
        }
    });
}

bool TDb::HasColumn(const std::string& table, const std::string& column) {
    auto columns = Query("SELECT name FROM pragma_table_info(?) WHERE name = ?", {table, column});
    return columns && columns->RowCount() > 0;
}

int32_t TDb::LastInsertId() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto table = Query("SELECT last_insert_rowid() AS id");
    if (!table || table->RowCount() == 0) return 0;
    try {
        return static_cast<int32_t>(table->FieldAsInteger(table->FieldIndex("id")));
    } catch (const ESQLiteException&) {
        return 0;
    }
}

std::string TDb::QuoteText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "''";
        } else if (c == '\r') {
            // For example, a'b followed by a line feed and c becomes 'a''b' || char(10) || 'c'.
            out += "' || char(13) || '";
        } else if (c == '\n') {
            out += "' || char(10) || '";
        } else {
            out.push_back(c);
        }
    }
    return out + "'";
}
