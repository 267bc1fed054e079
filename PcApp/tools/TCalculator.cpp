/*
 * Holds the calculator's display as text that buttons and keys edit. Only Calculate hands
 * Expression to TExpressionEvaluator, and the text it returns becomes Result. Multiplication and
 * division are kept as the display characters "×" and "÷", which take several bytes each in UTF-8,
 * and the evaluator maps them back.
 */
#include "tools/TCalculator.h"

#include "common/TextUtils.h"
#include "tools/TExpressionEvaluator.h"

void TCalculator::Digit(int d) {
    const std::string digit(1, static_cast<char>('0' + d));
    // "0" is the empty display, so the first digit replaces it: typing 5 shows "5", not "05".
    if (Expression == "0") {
        Expression = digit;
    } else {
        Expression += digit;
    }
}

void TCalculator::Operator(const std::string& op) {
    // Only a repeat of the same operator is dropped, so "3+-" is kept.
    if (!EndsWith(Expression, op)) Expression += op;
}

void TCalculator::Point() {
    Expression += ".";
}

void TCalculator::Bracket() {
    // An opening bracket takes the place of the "0" a new expression shows, as a digit does.
    const std::string bracket = BracketOpen ? ")" : "(";
    if (Expression == "0" && !BracketOpen) {
        Expression = bracket;
    } else {
        Expression += bracket;
    }
    // The toggle flips whatever the text holds, so the next press gives the other kind of bracket.
    BracketOpen = !BracketOpen;
}

void TCalculator::PlusMinus() {
    if (StartsWith(Expression, "-")) {
        // The sign goes on the whole text rather than on the result, so "3+4" becomes "-3+4".
        Expression.erase(0, 1);
    } else {
        Expression.insert(0, "-");
    }
}

void TCalculator::Delete() {
    if (!Expression.empty()) {
        // Remove one whole character: "×" and "÷" are several bytes.
        size_t cut = Expression.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(Expression[cut]) & 0xC0) == 0x80) --cut;
        Expression.erase(cut);
    }
    // Deleting the last character brings back the "0" placeholder.
    if (Expression.empty()) Expression = "0";
}

void TCalculator::Clear() {
    Expression = "0";
    Result.clear();
}

void TCalculator::Calculate() {
    Result = TExpressionEvaluator::ResultText(Expression);
}

void TCalculator::Key(TKey key, bool shiftAlone) {
    const int k = static_cast<int>(key);
    if (key >= TKey::Digit0 && key <= TKey::Digit9) {
        const int d = k - static_cast<int>(TKey::Digit0);
        // Shift with 8, 9 or 0 gives "×", "(" or ")". Setting BracketOpen first makes Bracket
        // write the chosen bracket whatever the toggle held, and leaves the toggle flipped after
        // it.
        if (shiftAlone && d == 8) {
            Operator("×");
        } else if (shiftAlone && d == 9) {
            BracketOpen = false;
            Bracket();
        } else if (shiftAlone && d == 0) {
            BracketOpen = true;
            Bracket();
        } else {
            Digit(d);
        }
        return;
    }
    if (key >= TKey::Keypad0 && key <= TKey::Keypad9) {
        Digit(k - static_cast<int>(TKey::Keypad0));
        return;
    }
    switch (key) {
        case TKey::Backspace:
            Delete();
            break;
        case TKey::Enter:
            Calculate();
            break;
        case TKey::Escape:
            Clear();
            break;
        case TKey::KeypadMultiply:
            Operator("×");
            break;
        case TKey::KeypadPlus:
            Operator("+");
            break;
        case TKey::KeypadMinus:
        case TKey::Minus:
            Operator("-");
            break;
        case TKey::KeypadPoint:
        case TKey::Point:
            Point();
            break;
        case TKey::KeypadDivide:
        case TKey::Slash:
            Operator("÷");
            break;
        case TKey::EqualsPlus:
            // Shift with this key gives "+", and the key alone calculates, as "=" would.
            if (shiftAlone) {
                Operator("+");
            } else {
                Calculate();
            }
            break;
        // Other and any unlisted key do nothing.
        default:
            break;
    }
}
