/*
 * Evaluates the calculator's text with a recursive-descent parser that handles four operators,
 * unary signs and brackets. Numbers follow a script engine's model: a value stays a 32-bit integer
 * while it fits and becomes a double once it does not. Evaluate maps "÷" and "×" to "/" and "*",
 * runs TParser and reports any failure through TError. FormatNumber prints a result in fixed or E
 * notation, and ResultText joins the two into the text the calculator shows, with a message for
 * each error.
 */
#include "tools/TExpressionEvaluator.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/TextUtils.h"

namespace {

// A value as the script engine keeps it: a 32-bit integer while it fits, else a double.
struct TValue {
    bool isInteger = true;
    int32_t integer = 0;
    double real = 0;

    double AsDouble() const { return isInteger ? integer : real; }
    // Callers work in 64 bits, so an int32 sum or product cannot wrap before this range check. For
    // example, 2147483647 + 1 gives 2147483648, which becomes a double.
    static TValue FromWide(int64_t v) {
        TValue out;
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
            out.integer = static_cast<int32_t>(v);
        } else {
            out.isInteger = false;
            out.real = static_cast<double>(v);
        }
        return out;
    }
    // A whole number built here is still a double, so once an operand is a double every later
    // result stays one.
    static TValue FromDouble(double v) {
        TValue out;
        out.isInteger = false;
        out.real = v;
        return out;
    }
};

class TParser {
public:
    explicit TParser(std::string text) : text_(std::move(text)) {}

    // A value that stops short of the end, as in "2)", is refused. A failure with no error of its
    // own counts as a syntax error.
    std::optional<TValue> Parse() {
        auto value = Sum();
        if (value && pos_ != text_.size()) value.reset();
        if (!value && error_ == TExpressionEvaluator::TError::None)
            error_ = TExpressionEvaluator::TError::Syntax;
        return value;
    }
    TExpressionEvaluator::TError Error() const { return error_; }

private:
    std::optional<TValue> Sum() {
        auto left = Product();
        // Sum calls Product, so "*" and "/" bind tighter than "+" and "-". The loop is
        // left-associative: "8-3-2" is (8-3)-2, which is 3.
        while (left && pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            const char op = text_[pos_++];
            auto right = Product();
            // The right operand's own error, if it set one, is kept.
            if (!right) return std::nullopt;
            left = Combine(*left, *right, op);
        }
        return left;
    }

    std::optional<TValue> Product() {
        auto left = Unary();
        while (left && pos_ < text_.size() && (text_[pos_] == '*' || text_[pos_] == '/')) {
            const char op = text_[pos_++];
            auto right = Unary();
            if (!right) return std::nullopt;
            left = Combine(*left, *right, op);
        }
        return left;
    }

    // Nesting this deep (brackets or signs) is no expression a person means; the parser stops
    // there instead of running out of stack.
    static constexpr int kMaxDepth = 200;

    std::optional<TValue> Unary() {
        if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) {
            const char sign = text_[pos_++];
            if (++depth_ > kMaxDepth) return std::nullopt;
            auto value = Unary();
            --depth_;
            if (!value || sign == '+') return value;
            // Negation is done in 64 bits because -2147483648 negated does not fit an int32.
            // FromWide then makes 2147483648 a double.
            if (value->isInteger) return TValue::FromWide(-static_cast<int64_t>(value->integer));
            return TValue::FromDouble(-value->real);
        }
        return Primary();
    }

    std::optional<TValue> Primary() {
        // Text ending in an operator, such as "3+", fails here.
        if (pos_ >= text_.size()) return std::nullopt;
        if (text_[pos_] == '(') {
            ++pos_;
            if (++depth_ > kMaxDepth) return std::nullopt;
            auto value = Sum();
            --depth_;
            // A missing ")" is a syntax error.
            if (!value || pos_ >= text_.size() || text_[pos_] != ')') return std::nullopt;
            ++pos_;
            return value;
        }
        return Number();
    }

    // Reads digits with at most one point, so ".5" and "5." are accepted and a lone "." fails. A
    // second point ends the literal.
    std::optional<TValue> Number() {
        const size_t start = pos_;
        size_t digits = 0;
        bool point = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c >= '0' && c <= '9') {
                ++digits;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
            ++pos_;
        }
        if (digits == 0) return std::nullopt;
        const std::string literal = text_.substr(start, pos_ - start);
        // Integer literals past 32 bits are read as doubles, as the script engine does.
        if (!point && literal.size() <= 10)
            return TValue::FromWide(std::strtoll(literal.c_str(), nullptr, 10));
        // Longer literals go through strtod, and one too large for a double becomes infinite,
        // which Finite reports as Overflow.
        return Finite(std::strtod(literal.c_str(), nullptr));
    }

    std::optional<TValue> Combine(const TValue& a, const TValue& b, char op) {
        if (op == '/') {
            // A zero divisor, whole or real, is an error. Any other division gives a double, even
            // 6/3.
            if (b.AsDouble() == 0) {
                error_ = TExpressionEvaluator::TError::DivisionByZero;
                return std::nullopt;
            }
            return Finite(a.AsDouble() / b.AsDouble());
        }
        if (a.isInteger && b.isInteger) {
            const int64_t x = a.integer;
            const int64_t y = b.integer;
            // Two int32 values multiplied stay below 2^62, so 64 bits cannot overflow.
            return TValue::FromWide(op == '+' ? x + y : op == '-' ? x - y : x * y);
        }
        const double x = a.AsDouble();
        const double y = b.AsDouble();
        return Finite(op == '+' ? x + y : op == '-' ? x - y : x * y);
    }

    // Infinity and NaN both count as Overflow.
    std::optional<TValue> Finite(double v) {
        if (std::isfinite(v)) return TValue::FromDouble(v);
        error_ = TExpressionEvaluator::TError::Overflow;
        return std::nullopt;
    }

    std::string text_;
    size_t pos_ = 0;
    int depth_ = 0;
    TExpressionEvaluator::TError error_ = TExpressionEvaluator::TError::None;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched-for
    // text is not scanned again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::optional<double> TExpressionEvaluator::Evaluate(const std::string& expression,
                                                     TError* error) {
    TParser parser(Replace(Replace(expression, "÷", "/"), "×", "*"));
    const auto value = parser.Parse();
    if (error) *error = parser.Error();
    if (!value) return std::nullopt;
    return value->AsDouble();
}

std::string TExpressionEvaluator::FormatNumber(double value) {
    // Zero returns early, since its magnitude is below 1e-4 and would otherwise print in E form.
    if (value == 0) return "0";
    const double magnitude = std::fabs(value);
    // For 1234567890123456, "%.14E" gives "1.23456789012346E+15", which becomes
    // "1.23456789012346E15". For 0.00005 it gives "5.00000000000000E-05", which becomes "5E-5".
    if (magnitude >= 1e15 || magnitude < 1e-4) {
        // Mantissa with up to 15 digits, "E", the exponent without "+" or leading zeros.
        std::string text = Format("%.14E", value);
        const size_t e = text.find('E');
        std::string mantissa = text.substr(0, e);
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0') mantissa.pop_back();
            if (mantissa.back() == '.') mantissa.pop_back();
        }
        const int exponent = std::atoi(text.c_str() + e + 1);
        return mantissa + "E" + std::to_string(exponent);
    }
    // "%.15g" keeps 15 significant digits and no trailing zeros, so 0.1+0.2 shows as "0.3".
    std::string text = Format("%.15g", value);
    // A value just under 1E15 that rounds up to it at 15 digits is 1E15, in the same form.
    const size_t e = text.find('e');
    // For 999999999999999.9, "%.15g" gives "1e+15", which is shown as "1E15".
    if (e != std::string::npos)
        return text.substr(0, e) + "E" + std::to_string(std::atoi(text.c_str() + e + 1));
    return text;
}

std::string TExpressionEvaluator::ResultText(const std::string& expression) {
    // An empty expression gives an empty result rather than an error message.
    if (expression.empty()) return {};
    TError error = TError::None;
    if (const auto value = Evaluate(expression, &error)) return FormatNumber(*value);
    switch (error) {
        case TError::DivisionByZero:
            return "不能除以零";
        case TError::Overflow:
            return "数值超出范围";
        // Syntax errors and any other error share this message.
        default:
            return "算式不完整或有误";
    }
}
