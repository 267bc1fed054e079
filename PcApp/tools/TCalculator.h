#pragma once

#include <string>

// The calculator's expression and result as its buttons and keys change them.
class TCalculator {
public:
    // Keys as the window reports them, apart from the toolkit.
    enum class TKey {
        Backspace,
        Enter,
        Escape,
        Digit0,
        Digit1,
        Digit2,
        Digit3,
        Digit4,
        Digit5,
        Digit6,
        Digit7,
        Digit8,
        Digit9,  // main keyboard
        Keypad0,
        Keypad1,
        Keypad2,
        Keypad3,
        Keypad4,
        Keypad5,
        Keypad6,
        Keypad7,
        Keypad8,
        Keypad9,
        KeypadMultiply,
        KeypadPlus,
        KeypadMinus,
        KeypadPoint,
        KeypadDivide,
        EqualsPlus,
        Minus,
        Point,
        Slash,  // main keyboard
        Other,
    };

    std::string Expression = "0";
    std::string Result;
    bool BracketOpen = false;  // the bracket button's toggle

    void Digit(int d);
    // "+", "-", "×" or "÷"; the same operator twice in a row is ignored.
    void Operator(const std::string& op);
    void Point();
    void Bracket();
    void PlusMinus();
    void Delete();
    void Clear();
    void Calculate();
    // The key's action; shiftAlone: Shift is the only modifier held.
    void Key(TKey key, bool shiftAlone);
};
