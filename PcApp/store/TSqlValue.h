#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A value bound to a "?" of a statement. Values never become part of the SQL text, so no text
// can change what a statement does.
class TSqlValue {
public:
    TSqlValue() = default;  // NULL
    TSqlValue(int v) : value_(static_cast<int64_t>(v)) {}
    TSqlValue(unsigned v) : value_(static_cast<int64_t>(v)) {}
    TSqlValue(long v) : value_(static_cast<int64_t>(v)) {}
    TSqlValue(long long v) : value_(static_cast<int64_t>(v)) {}
    TSqlValue(double v) : value_(v) {}
    TSqlValue(const char* v) : value_(std::string(v)) {}
    TSqlValue(std::string v) : value_(std::move(v)) {}

    const std::variant<std::monostate, int64_t, double, std::string>& Get() const { return value_; }

private:
    std::variant<std::monostate, int64_t, double, std::string> value_;
};

using TSqlParams = std::vector<TSqlValue>;
