/*
 * Wraps one SQLite connection. Prepare compiles a text, or reuses a kept compiled statement, and
 * binds the values; ExecSQL and GetTable step it, and a TStatement guard resets it afterwards so
 * the next call with the same text starts clean. GetTable copies every row into a TSQLiteTable and
 * fixes each column's kind from the declared type or, when there is none, from the first row.
 * Transactions are plain BEGIN, COMMIT and ROLLBACK statements tracked by a flag, which the
 * destructor uses to roll back one still open.
 */
#include "store/TSQLiteDatabase.h"

#include <sqlite3.h>

#include <cstring>

#include "common/TextUtils.h"

namespace {

const size_t kKeptStatements = 64;

// Chooses how GetTable stores a column: by its exact declared type, or by the storage class of the
// first row's value when the column has no declared type, such as an expression like COUNT(id).
TColumnKind KindOfDeclaredType(const char* declared, int storageClass) {
    if (!declared) {
        switch (storageClass) {
            case SQLITE_INTEGER:
                return TColumnKind::Integer;
            case SQLITE_FLOAT:
                return TColumnKind::Floating;
            case SQLITE_BLOB:
                return TColumnKind::Blob;
            default:
                return TColumnKind::Text;
        }
    }
    // Compared exactly: "int" or "integer" in lower case are text columns, as they always were.
    const std::string type = declared;
    if (type == "INTEGER" || type == "BOOLEAN") return TColumnKind::Integer;
    if (type == "NUMERIC" || type == "FLOAT" || type == "DOUBLE" || type == "REAL")
        return TColumnKind::Floating;
    if (type == "BLOB") return TColumnKind::Blob;
    return TColumnKind::Text;
}

}  // namespace

TSQLiteDatabase::TSQLiteDatabase(const std::string& path) {
    // Without a create flag, a missing file fails here instead of being made empty.
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that carries the error text; without one, only
        // the code's generic text is available.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw ESQLiteException("Failed to open database \"" + path + "\" : " + message);
    }
    // Another connection to the file (a second program reading it) holds its lock only
    // briefly; a write waits for it instead of failing.
    sqlite3_busy_timeout(db_, 2000);
    // A negative cache size is in KiB, so this allows 32768 KiB of page cache.
    sqlite3_exec(db_, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
}

TSQLiteDatabase::~TSQLiteDatabase() {
    if (inTransaction_) {
        try {
            // A destructor must not throw, so a failing rollback is swallowed.
            Rollback();
        } catch (const ESQLiteException&) {
        }
    }
    for (auto& entry : statements_) sqlite3_finalize(entry.second);
    sqlite3_close_v2(db_);
}

void TSQLiteDatabase::Fail(const char* what, int code, const std::string& sql) {
    // The message holds the caller's text, SQLite's code and its text, the SQL, and the
    // connection's latest error, separated by carriage returns.
    throw ESQLiteException(std::string(what) + Format(".\rError [%d]: %s.\r\"%s\": %s", code,
                                                      sqlite3_errstr(code), sql.c_str(),
                                                      sqlite3_errmsg(db_)));
}

// Leaves the kept statement ready for its next call on every path out of this one.
class TSQLiteDatabase::TStatement {
public:
    explicit TStatement(sqlite3_stmt* stmt) : stmt(stmt) {}
    ~TStatement() {
        if (!stmt) return;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    sqlite3_stmt* const stmt;
};

sqlite3_stmt* TSQLiteDatabase::Prepare(const std::string& sql, const TSqlParams& params,
                                       int& rc) {
    sqlite3_stmt* stmt = nullptr;
    // A kept statement was already compiled, so rc starts as success and only the bindings below
    // can change it.
    if (const auto kept = statements_.find(sql); kept != statements_.end()) {
        stmt = kept->second;
        rc = SQLITE_OK;
    } else {
        // Texts made once (a script's lines with their values written in) would fill the cache;
        // it starts again when full.
        if (statements_.size() >= kKeptStatements) {
            // Every kept statement is finalized and the whole cache emptied, e.g. a 65th new text
            // drops the 64 kept ones and then becomes the only entry.
            for (auto& entry : statements_) sqlite3_finalize(entry.second);
            statements_.clear();
        }
        rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK || !stmt) {
            // On failure rc carries SQLite's code for the caller's message.
            sqlite3_finalize(stmt);
            return nullptr;
        }
        statements_.emplace(sql, stmt);
    }
    // Binding stops at the first failure, leaving rc set to its code; the statement is still
    // returned so that its guard resets it.
    for (size_t i = 0; i < params.size() && rc == SQLITE_OK; ++i) {
        const int index = static_cast<int>(i) + 1;
        const auto& v = params[i].Get();
        if (const auto* n = std::get_if<int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt, index, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt, index, *d);
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            // SQLITE_TRANSIENT makes SQLite copy the text, because params may go away before the
            // step.
            rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, index);
        }
    }
    return stmt;
}

void TSQLiteDatabase::ExecSQL(const std::string& sql, const TSqlParams& params) {
    int rc;
    TStatement st(Prepare(sql, params, rc));
    // This catches both a failed compile and a failed bind; the null check only runs when rc still
    // says success.
    if (rc != SQLITE_OK) Fail("Error executing SQL", rc, sql);
    if (!st.stmt) Fail("Could not prepare SQL statement", rc, sql);
    rc = sqlite3_step(st.stmt);
    if (rc != SQLITE_DONE) {
        sqlite3_reset(st.stmt);
        Fail("Error executing SQL statement", rc, sql);
    }
}

std::unique_ptr<TSQLiteTable> TSQLiteDatabase::GetTable(const std::string& sql,
                                                        const TSqlParams& params) {
    int rc;
    TStatement st(Prepare(sql, params, rc));
    if (rc != SQLITE_OK) Fail("Error executing SQL", rc, sql);
    if (!st.stmt) Fail("Could not prepare SQL statement", rc, sql);
    auto table = std::make_unique<TSQLiteTable>();
    bool first = true;
    int columns = 0;
    for (;;) {
        rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(st.stmt);
            Fail(rc == SQLITE_BUSY ? "Could not retrieve data (busy)" : "Could not retrieve data",
                 rc, sql);
        }
        if (first) {
            first = false;
            // Column names and kinds are taken once, from the first row; a query without rows
            // leaves the table with no columns at all.
            columns = sqlite3_column_count(st.stmt);
            std::vector<std::string> names;
            std::vector<TColumnKind> kinds;
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(st.stmt, c);
                names.push_back(UpperAscii(name ? name : ""));
                kinds.push_back(KindOfDeclaredType(sqlite3_column_decltype(st.stmt, c),
                                                   sqlite3_column_type(st.stmt, c)));
            }
            table->SetColumns(std::move(names), std::move(kinds));
        }
        std::vector<std::optional<TSQLiteTable::TValue>> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // A NULL cell keeps its empty optional, whatever the column's kind.
            if (sqlite3_column_type(st.stmt, c) == SQLITE_NULL) continue;
            auto& cell = row[static_cast<size_t>(c)];
            switch (table->Kinds()[static_cast<size_t>(c)]) {
                case TColumnKind::Integer:
                    cell = static_cast<int64_t>(sqlite3_column_int64(st.stmt, c));
                    break;
                case TColumnKind::Floating:
                    cell = sqlite3_column_double(st.stmt, c);
                    break;
                case TColumnKind::Blob: {
                    const void* data = sqlite3_column_blob(st.stmt, c);
                    const int bytes = sqlite3_column_bytes(st.stmt, c);
                    // A zero-length blob stays empty and so reads as NULL afterwards.
                    if (bytes > 0)
                        cell = DecodeLegacyText(std::string(static_cast<const char*>(data), bytes));
                    break;
                }
                case TColumnKind::Text: {
                    const auto* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, c));
                    const int bytes = sqlite3_column_bytes(st.stmt, c);
                    cell =
                        DecodeLegacyText(std::string(text ? text : "", static_cast<size_t>(bytes)));
                    break;
                }
            }
        }
        table->AddRow(std::move(row));
    }
    return table;
}

void TSQLiteDatabase::BeginTransaction() {
    // Nested transactions are refused, because a second BEGIN would fail inside SQLite anyway.
    if (inTransaction_) throw ESQLiteException("Transaction already open");
    ExecSQL("BEGIN TRANSACTION");
    inTransaction_ = true;
}

void TSQLiteDatabase::Commit() {
    ExecSQL("COMMIT");
    // The flag is cleared only after COMMIT succeeds, so a failed commit stays open for a later
    // Rollback or for the destructor.
    inTransaction_ = false;
}

void TSQLiteDatabase::Rollback() {
    // The flag is cleared first, so even a failing ROLLBACK leaves no transaction marked as open.
    inTransaction_ = false;
    ExecSQL("ROLLBACK");
}
