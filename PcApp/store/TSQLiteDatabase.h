#pragma once

#include <memory>
#include <string>

#include "store/TSQLiteTable.h"
#include "store/TSqlValue.h"

struct sqlite3;

// The one connection to the database file. It does no locking of its own: TDb holds the lock
// around every call.
class TSQLiteDatabase {
public:
    // Opens an existing file; throws ESQLiteException when it cannot.
    explicit TSQLiteDatabase(const std::string& path);
    ~TSQLiteDatabase();
    TSQLiteDatabase(const TSQLiteDatabase&) = delete;
    TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

    // Compiles the first statement of the text, binds the values and steps it once; anything
    // but "done" (a SELECT's first row included) is an error.
    void ExecSQL(const std::string& sql, const TSqlParams& params = {});
    // Runs a SELECT to its end and returns every row.
    std::unique_ptr<TSQLiteTable> GetTable(const std::string& sql, const TSqlParams& params = {});

    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

private:
    [[noreturn]] void Fail(const char* what, int code, const std::string& sql);

    sqlite3* db_ = nullptr;
    bool inTransaction_ = false;
};
