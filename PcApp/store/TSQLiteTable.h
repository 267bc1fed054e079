#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// The error every database-layer failure raises with its fixed text.
class ESQLiteException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TColumnKind { Integer, Floating, Text, Blob };

// A query result held entirely in memory, read row by row from row 0.
class TSQLiteTable {
public:
    using TValue = std::variant<int64_t, double, std::string>;  // text and blob bytes as string

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return static_cast<int>(names_.size()); }
    bool Eof() const { return current_ >= rows_.size(); }
    bool Next();
    // Position of the column whose upper-cased name equals the upper-cased name given.
    int FieldIndex(const std::string& name) const;
    std::string FieldAsString(int column) const;
    int64_t FieldAsInteger(int column) const;
    bool FieldIsNull(int column) const;
    // Shorthands for FieldAs...(FieldIndex(name)).
    std::string AsString(const std::string& name) const { return FieldAsString(FieldIndex(name)); }
    int64_t AsInteger(const std::string& name) const { return FieldAsInteger(FieldIndex(name)); }

    // Filled by the query that builds the table.
    void SetColumns(std::vector<std::string> upperNames, std::vector<TColumnKind> kinds);
    void AddRow(std::vector<std::optional<TValue>> row) { rows_.push_back(std::move(row)); }
    const std::vector<TColumnKind>& Kinds() const { return kinds_; }

private:
    const std::optional<TValue>& Cell(int column) const;

    std::vector<std::string> names_;
    std::vector<TColumnKind> kinds_;
    std::vector<std::vector<std::optional<TValue>>> rows_;
    size_t current_ = 0;
};
