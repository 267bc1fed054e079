#pragma once

#include <optional>
#include <string>

// Evaluates the calculator's expressions: decimal numbers, + - * / (× and ÷ too), unary signs
// (repeated as well), parentheses. "*" and "/" bind tighter; all are left-associative; "/" is
// floating division; integer results stay exact while they fit in 32 bits, then go on as
// double precision. Numbers may start or end with the decimal point (".5", "5.").
class TExpressionEvaluator {
public:
    enum class TError { None, Syntax, DivisionByZero, Overflow };

    // The value, or nothing (error says why) for a syntax error, unbalanced brackets,
    // division by zero or an overflow.
    static std::optional<double> Evaluate(const std::string& expression, TError* error = nullptr);
    // The result as the calculator shows it: at most 15 significant digits, no trailing
    // zeros, "E" form from 1E15 up and below 0.0001; a word saying what is wrong when there is
    // no value, and "" for no expression at all.
    static std::string ResultText(const std::string& expression);
    static std::string FormatNumber(double value);
};
