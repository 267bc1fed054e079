#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "store/TSQLiteTable.h"
#include "store/TSqlValue.h"

struct sqlite3;
struct sqlite3_stmt;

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
    class TStatement;
    [[noreturn]] void Fail(const char* what, int code, const std::string& sql);
    // The compiled statement for the text with the values bound, kept for the next call with
    // the same text; nullptr (rc says why) when it cannot be compiled.
    sqlite3_stmt* Prepare(const std::string& sql, const TSqlParams& params, int& rc);

    sqlite3* db_ = nullptr;
    // A store repeats a few texts with other values (an import: one look-up and one insert per
    // row); compiling each text once saves most of the work.
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    bool inTransaction_ = false;
};
