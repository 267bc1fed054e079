#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "store/TSQLiteDatabase.h"
#include "store/TSQLiteTable.h"
#include "store/TSqlValue.h"

// The single owner of the database connection. Every call holds one recursive lock for its
// whole run, so statements of different threads never interleave inside a transaction.
// Failures never throw: queries return nothing, writes return false and put the statement on
// the debug output.
class TDb {
public:
    TDb() = default;
    ~TDb();

    // False, with no connection, when the file does not exist or cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;
    const std::string& DbPath() const { return dbPath_; }

    // The whole result of a SELECT (RowCount 0 when nothing matches), or nullptr on any error.
    std::unique_ptr<TSQLiteTable> Query(const std::string& sql, const TSqlParams& params = {});
    // One statement in its own transaction; only the first statement of the text runs.
    bool Execute(const std::string& sql, const TSqlParams& params = {});
    // The ";"-terminated lines of the text in one transaction: all of them or none. Lines that
    // do not end in ";" are skipped.
    bool ExecuteBatch(const std::string& text);
    // Whether the table has the column (a store older than the column has not).
    bool HasColumn(const std::string& table, const std::string& column);
    // Runs the work in one transaction: what it wrote stays when it returns true and is rolled
    // back otherwise. Execute and Query inside it join it; a failed Execute fails only its own
    // statement. Much faster than a transaction per row for bulk writes.
    bool Transaction(const std::function<bool()>& work);
    // The row id of the connection's last insert; 0 when it cannot be read.
    int32_t LastInsertId();

    // A text as an SQL literal for batch scripts: single-quoted with quotes doubled. Line
    // breaks are spliced in with char() so that a value never splits a batch line.
    static std::string QuoteText(const std::string& text);

private:
    // Runs the work in one transaction under the lock; on failure rolls back and puts the text
    // on the debug output.
    bool InTransaction(const std::string& text, const std::function<void()>& work);

    std::recursive_mutex lock_;
    bool inTransaction_ = false;
    std::unique_ptr<TSQLiteDatabase> database_;
    std::string dbPath_;
};
