/*
 * Checks the calculator's expression evaluator through its result text, then the button and key
 * actions that build the expression. Errors come back as fixed words in the result line, never as
 * an empty result or a crash. Keys are driven through TCalculator::Key with a shift flag, so they
 * can be checked against the buttons without a window.
 */
#include <gtest/gtest.h>

#include "tools/TCalculator.h"
#include "tools/TExpressionEvaluator.h"

TEST(TExpressionEvaluator, ResultTable) {
    const struct {
        std::string expression;
        std::string result;
    } cases[] = {
        {"7÷2", "3.5"},
        {"1÷0", "不能除以零"},
        {"0.1+0.2", "0.3"},
        {"1÷3", "0.333333333333333"},
        {"2+3×4", "14"},
        {"(2+3)×4", "20"},
        {"10-4-3", "3"},  // left-associative
        {"100÷10÷5", "2"},
        {"--5", "5"},
        {"-+-5", "5"},
        {"5--3", "8"},
        {"2×-3", "-6"},
        {"-(2+3)", "-5"},
        {"2147483647+1", "2147483648"},
        {"-2147483648-1", "-2147483649"},
        {"65536×65536", "4294967296"},
        {"99999×99999", "9999800001"},
        {"1÷100000", "1E-5"},
        {"0.0001", "0.0001"},
        {"0.00001234", "1.234E-5"},
        {"1000000×1000000000", "1E15"},
        {"999999999999999", "999999999999999"},
        {"150000000000000000000", "1.5E20"},
        {"-1÷3", "-0.333333333333333"},
        {"12-3", "9"},
        {"0-0", "0"},
        {".5+1", "1.5"},  // a leading point is accepted
        {"5.+1", "6"},    // and a trailing one
        {"5+×", "算式不完整或有误"},
        {"0()(", "算式不完整或有误"},
        {"(1+2", "算式不完整或有误"},
        {"1+2)", "算式不完整或有误"},
        {"1..2", "算式不完整或有误"},
        {"1.2.3+1", "算式不完整或有误"},
        {"8÷2(2+2)", "算式不完整或有误"},  // no implied multiplication
        {".", "算式不完整或有误"},
        {"", ""},
        {"1E5", "算式不完整或有误"},  // not in the calculator's alphabet
        {"1" + std::string(400, '0') + "×10", "数值超出范围"},
        {"1" + std::string(400, '0'), "数值超出范围"},  // a literal past the range alone
        {"10÷0.0", "不能除以零"},
    };
    // Results keep up to 15 significant digits; 0.0001 stays plain while 0.00001234 and anything
    // from 1E15 up take the E form. Sums past 32 bits come out exact, and a literal beyond the
    // range of a double is reported as out of range.
    for (const auto& c : cases)
        EXPECT_EQ(TExpressionEvaluator::ResultText(c.expression), c.result) << c.expression;
}

TEST(TCalculator, ButtonActions) {
    TCalculator calc;
    calc.Digit(5);
    calc.Operator("+");
    // A second "+" is not added, but a different operator is appended after it, which leaves an
    // expression that cannot be evaluated.
    calc.Operator("+");
    EXPECT_EQ(calc.Expression, "5+");
    calc.Operator("×");
    EXPECT_EQ(calc.Expression, "5+×");
    calc.Calculate();
    EXPECT_EQ(calc.Result, "算式不完整或有误");  // a word, not an empty line

    calc.Clear();
    // The starting "0" is replaced by the first digit, and further leading zeros do not pile up.
    calc.Digit(0);
    calc.Digit(0);
    calc.Digit(7);
    EXPECT_EQ(calc.Expression, "7");
    // Deleting the only digit leaves "0" rather than an empty expression.
    calc.Delete();
    EXPECT_EQ(calc.Expression, "0");

    TCalculator brackets;
    brackets.Bracket();
    brackets.Bracket();
    brackets.Bracket();
    EXPECT_EQ(brackets.Expression, "()(");  // the first bracket takes the place of the "0"

    TCalculator sign;
    for (int d : {1, 2}) sign.Digit(d);
    sign.Operator("-");
    sign.Digit(3);
    // PlusMinus puts a minus at the start of the expression, and a second press takes it away
    // again.
    sign.PlusMinus();
    EXPECT_EQ(sign.Expression, "-12-3");
    sign.PlusMinus();
    EXPECT_EQ(sign.Expression, "12-3");
    sign.Operator("÷");
    sign.Delete();  // a whole "÷", not one of its bytes
    EXPECT_EQ(sign.Expression, "12-3");
    sign.Calculate();
    EXPECT_EQ(sign.Result, "9");
    sign.Clear();
    EXPECT_EQ(sign.Result, "");
}

TEST(TCalculator, KeysActLikeTheirButtons) {
    TCalculator calc;
    using K = TCalculator::TKey;
    calc.Key(K::Digit7, false);
    calc.Key(K::Digit8, true);  // Shift+8: ×
    calc.Key(K::Digit9, true);  // Shift+9: (
    calc.Key(K::Keypad2, false);
    calc.Key(K::KeypadPlus, false);
    // A repeated plus is typed once, as with the button.
    calc.Key(K::KeypadPlus, false);
    calc.Key(K::Digit3, false);
    calc.Key(K::Digit0, true);  // Shift+0: )
    EXPECT_EQ(calc.Expression, "7×(2+3)");
    EXPECT_FALSE(calc.BracketOpen);
    // EqualsPlus without shift calculates; with shift it types a plus, after which Slash appends a
    // division sign.
    calc.Key(K::EqualsPlus, false);
    EXPECT_EQ(calc.Result, "35");
    calc.Key(K::EqualsPlus, true);
    calc.Key(K::Slash, false);
    EXPECT_EQ(calc.Expression, "7×(2+3)+÷");
    calc.Key(K::Backspace, false);
    // Backspace removes the division sign, then Escape resets the expression to "0" and empties
    // the result.
    calc.Key(K::Escape, false);
    EXPECT_EQ(calc.Expression, "0");
    EXPECT_EQ(calc.Result, "");
    // The point follows the "0" left by Escape, so the 5 makes "0.5".
    calc.Key(K::KeypadPoint, false);
    calc.Key(K::Digit5, false);
    calc.Key(K::Enter, false);
    EXPECT_EQ(calc.Result, "0.5");
    // A key with no button leaves the expression as it was.
    calc.Key(K::Other, false);
    EXPECT_EQ(calc.Expression, "0.5");

    // "(2+3)*4" typed after C: the bracket replaces the "0", and Enter shows the value.
    calc.Key(K::Escape, false);
    for (const auto& [key, shift] : {std::pair{K::Digit9, true}, {K::Digit2, false},
                                     {K::EqualsPlus, true}, {K::Digit3, false}, {K::Digit0, true},
                                     {K::Digit8, true}, {K::Digit4, false}, {K::Enter, false}})
        calc.Key(key, shift);
    EXPECT_EQ(calc.Expression, "(2+3)×4");
    EXPECT_EQ(calc.Result, "20");
}

// Nesting of brackets or of signs past some depth limit gives the error text, while 100 nested
// pairs still evaluate normally.
TEST(TExpressionEvaluator, DeepNestingIsAnErrorAndValuesRoundingTo1E15UseTheEForm) {
    // Shift+9 typed 30,000 times, and as many signs: an error, not a crash.
    EXPECT_EQ(TExpressionEvaluator::ResultText(std::string(30000, '(') + "1"), "算式不完整或有误");
    EXPECT_EQ(TExpressionEvaluator::ResultText(std::string(30000, '-') + "1"), "算式不完整或有误");
    EXPECT_EQ(TExpressionEvaluator::ResultText(std::string(100, '(') + "2" + std::string(100, ')')),
              "2");
    // At 15 significant digits 999999999999999.5 rounds up to 1000000000000000, which is in the E
    // form's range; the .0 value keeps its 15 digits and stays plain.
    EXPECT_EQ(TExpressionEvaluator::FormatNumber(999999999999999.5), "1E15");
    EXPECT_EQ(TExpressionEvaluator::FormatNumber(-999999999999999.7), "-1E15");
    EXPECT_EQ(TExpressionEvaluator::FormatNumber(999999999999999.0), "999999999999999");
}
