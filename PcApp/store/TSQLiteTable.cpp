/*
 * Reads an in-memory query result through a cursor, current_, that starts at row 0 and moves only
 * forward; every field read goes through Cell, which checks the cursor and the column index before
 * returning the optional value that GetTable stored.
 */
#include "store/TSQLiteTable.h"

#include "common/TextUtils.h"

bool TSQLiteTable::Next() {
    // At the end the cursor stays put and false tells the loop to stop.
    if (Eof()) return false;
    ++current_;
    return true;
}

int TSQLiteTable::FieldIndex(const std::string& name) const {
    // A result with no rows never got its column names, so any look-up on it fails here.
    if (names_.empty()) throw ESQLiteException("Field " + name + " Not found. Empty dataset");
    // Stored names were upper-cased when the table was filled, so only the wanted name needs the
    // same treatment, e.g. "url" matches "URL".
    const std::string wanted = UpperAscii(name);
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == wanted) return static_cast<int>(i);
    throw ESQLiteException("Field not found in dataset: " + name);
}

const std::optional<TSQLiteTable::TValue>& TSQLiteTable::Cell(int column) const {
    if (Eof()) throw ESQLiteException("Table is at End of File");
    if (column < 0 || column >= ColumnCount()) throw ESQLiteException("Field index out of range");
    return rows_[current_][static_cast<size_t>(column)];
}

bool TSQLiteTable::FieldIsNull(int column) const {
    return !Cell(column).has_value();
}

std::string TSQLiteTable::FieldAsString(int column) const {
    const auto& cell = Cell(column);
    if (!cell) return {};
    if (const auto* i = std::get_if<int64_t>(&*cell)) return std::to_string(*i);
    // Up to 15 significant digits, e.g. 0.5 becomes "0.5" with no trailing zeros.
    if (const auto* d = std::get_if<double>(&*cell)) return Format("%.15g", *d);
    return std::get<std::string>(*cell);
}

int64_t TSQLiteTable::FieldAsInteger(int column) const {
    const auto& cell = Cell(column);
    if (!cell) return 0;
    // Only a column of Integer kind is read, so a REAL column holding 3.0, or a column declared in
    // lower case as "integer" (which counts as text), throws instead of converting.
    if (kinds_[static_cast<size_t>(column)] != TColumnKind::Integer) {
        throw ESQLiteException("Not an integer or numeric field");
    }
    if (const auto* i = std::get_if<int64_t>(&*cell)) return *i;
    throw ESQLiteException("Not an integer or numeric field");
}

void TSQLiteTable::SetColumns(std::vector<std::string> upperNames, std::vector<TColumnKind> kinds) {
    // FieldIndex compares against these as given, so callers must pass names already in upper
    // case.
    names_ = std::move(upperNames);
    kinds_ = std::move(kinds);
}
