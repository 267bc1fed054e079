/*
 * Drives the calculator and translator windows as a user would: key presses and button clicks
 * through QTest, checking what their text boxes show. The translator talks to a local HTTP server
 * whose handler records each word asked. Known words come back in Chinese and "fail" returns
 * status 500. "slow" is held until the test releases it. The tests wait on the event loop for
 * background runs to end and answer modal message boxes from timers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <thread>

#include "common/TAppSettings.h"
#include "support/TTestHttpServer.h"
#include "support/UiTestHelpers.h"
#include "tools/ui/TFormCalculator.h"
#include "tools/ui/TFormTranslate.h"

namespace {

// One key press for QTest: the key code with its modifiers, such as KeypadModifier for keypad
// keys.
struct TKeyPress {
    int key;
    Qt::KeyboardModifiers modifiers;
};

}  // namespace

TEST(TFormCalculator, KeySequencesShowWhatTheButtonsWould) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    // Shift with "=" types a plus while plain "=" calculates; Key_A and Tab match no button and
    // change nothing.
    const struct {
        std::vector<TKeyPress> keys;
        const char* expression;
        const char* result;
    } cases[] = {
        {{{Qt::Key_5, none}, {Qt::Key_Equal, shift}, {Qt::Key_Equal, shift}}, "5+", ""},
        {{{Qt::Key_5, none}, {Qt::Key_Plus, none}, {Qt::Key_8, shift}, {Qt::Key_Return, none}},
         "5+×",
         "算式不完整或有误"},
        {{{Qt::Key_0, none}, {Qt::Key_0, none}, {Qt::Key_7, none}}, "7", ""},
        {{{Qt::Key_7, none}, {Qt::Key_Backspace, none}}, "0", ""},
        {{{Qt::Key_7, pad}, {Qt::Key_Slash, pad}, {Qt::Key_2, pad}, {Qt::Key_Enter, pad}},
         "7÷2",
         "3.5"},
        {{{Qt::Key_1, none}, {Qt::Key_Slash, none}, {Qt::Key_0, none}, {Qt::Key_Equal, none}},
         "1÷0",
         "不能除以零"},
        // Shift+9 opens and Shift+0 closes a bracket, whatever the toggle said.
        {{{Qt::Key_9, shift},
          {Qt::Key_2, none},
          {Qt::Key_Minus, none},
          {Qt::Key_1, none},
          {Qt::Key_0, shift},
          {Qt::Key_Asterisk, pad},
          {Qt::Key_3, none},
          {Qt::Key_Return, none}},
         "(2-1)×3",
         "3"},
        {{{Qt::Key_ParenLeft, shift},
          {Qt::Key_4, none},
          {Qt::Key_ParenRight, shift},
          {Qt::Key_Return, none}},
         "(4)",
         "4"},
        {{{Qt::Key_0, none},
          {Qt::Key_Period, none},
          {Qt::Key_1, none},
          {Qt::Key_Plus, pad},
          {Qt::Key_0, none},
          {Qt::Key_Period, pad},
          {Qt::Key_2, none},
          {Qt::Key_Return, none}},
         "0.1+0.2",
         "0.3"},
        {{{Qt::Key_9, none}, {Qt::Key_Escape, none}}, "0", ""},
        {{{Qt::Key_1, none}, {Qt::Key_A, none}, {Qt::Key_Tab, none}}, "1", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh window, so no expression carries over from the one before.
        TFormCalculator form(nullptr);
        for (const TKeyPress& k : c.keys)
            QTest::keyClick(&form, static_cast<Qt::Key>(k.key), k.modifiers);
        EXPECT_EQ(form.EditExpression->toPlainText(), QString::fromUtf8(c.expression));
        EXPECT_EQ(form.EditResult->toPlainText(), QString::fromUtf8(c.result)) << c.expression;
    }
    // The bracket button toggles.
    TFormCalculator form(nullptr);
    // The bracket button alternates opening and closing, its first press replacing the starting
    // "0".
    for (int i = 0; i < 3; ++i) form.ButtonBracket->click();
    EXPECT_EQ(form.EditExpression->toPlainText(), QStringLiteral("()("));
    // "(2+3)*4" as a person types it, then Enter.
    QTest::keyClick(&form, Qt::Key_Escape);
    // keyClicks types the characters themselves, so "*" must show as the multiplication sign just
    // as the keypad key does.
    QTest::keyClicks(&form, QStringLiteral("(2+3)*4"));
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.EditExpression->toPlainText(), QStringLiteral("(2+3)×4"));
    EXPECT_EQ(form.EditResult->toPlainText(), QStringLiteral("20"));
    form.show();
    // SaveShot is declared only when SKR_TEST_OUTPUT is defined, so this test needs that
    // definition to build.
    SaveShot(&form, "calculator.png");
}

TEST(TFormCalculator, DeepNestingTypedWithShift9IsAnErrorNotACrash) {
    TFormCalculator form(nullptr);
    for (int i = 0; i < 2000; ++i) QTest::keyClick(&form, Qt::Key_9, Qt::ShiftModifier);
    QTest::keyClick(&form, Qt::Key_1);
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.EditResult->toPlainText(), QStringLiteral("算式不完整或有误"));
    // The 2001 characters stay in the expression box untouched; only the result line shows the
    // error text.
    EXPECT_EQ(form.EditExpression->toPlainText().size(), 2001);
}

namespace {

// A translation service: "fail" fails, "slow" waits until released, the rest in Chinese.
class TranslateServer {
public:
    TranslateServer() {
        server.Routes().Get("/openapi.do", [this](const httplib::Request& req,
                                                  httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            {
                // The handler runs on the server's thread while the tests read asked, so both
                // sides take the lock.
                std::lock_guard<std::mutex> guard(lock);
                asked.push_back(q);
            }
            if (q == "fail") {
                // A bare 500 with no body is the failure case the window must skip.
                res.status = 500;
                return;
            }
            // Spins until release is set, so a test decides when the "slow" reply arrives.
            while (q == "slow" && !release)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            static const std::map<std::string, std::string> words = {
                {"hello", "你好"}, {"world", "世界"}, {"good morning", "早上好"}, {"slow", "慢"}};
            // Words not in the table are echoed back as their own translation.
            const auto it = words.find(q);
            res.set_content(
                R"({"translation":[")" + (it == words.end() ? q : it->second) + R"("]})",
                "application/json");
        });
        server.Start();
        settings.Set("TranslateApiUrl", server.Url("/"));
    }
    ~TranslateServer() {
        // release is set before Stop so that a handler still waiting on "slow" can return.
        release = true;
        server.Stop();
    }
    TTestHttpServer server;
    TAppSettings settings;
    std::mutex lock;
    std::vector<std::string> asked;
    std::atomic<bool> release{false};
};

}  // namespace

TEST(TFormTranslate, LinesAreTranslatedInOrderAndAFailedOneLeavesNoGap) {
    TranslateServer service;
    TFormTranslate form(service.settings, nullptr);
    form.show();
    // Spaces are trimmed and the blank line is skipped, so four words are asked, and the failed
    // one leaves no empty line in the result.
    form.bsSkinMemoText->setPlainText(QStringLiteral("  hello\n\nfail\ngood morning\nworld  \n"));
    form.bsSkinButtonTranslate->click();
    // The button is disabled while a run is in flight and enabled again once Running() turns
    // false.
    EXPECT_FALSE(form.bsSkinButtonTranslate->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !form.Running(); }));
    EXPECT_TRUE(form.bsSkinButtonTranslate->isEnabled());
    EXPECT_EQ(form.bsSkinMemoResult->toPlainText(), QStringLiteral("你好\n早上好\n世界"));
    EXPECT_EQ(service.asked, (std::vector<std::string>{"hello", "fail", "good morning", "world"}));
    SaveShot(&form, "translator.png");

    // When no line comes back the window says so instead of staying blank.
    form.bsSkinMemoText->setPlainText(QStringLiteral("fail"));
    form.bsSkinButtonTranslate->click();
    ASSERT_TRUE(WaitUntil([&] { return !form.Running(); }));
    EXPECT_TRUE(form.bsSkinMemoResult->toPlainText().startsWith(QStringLiteral("翻译失败")));

    // Blank input asks for text and sends nothing.
    form.bsSkinMemoText->setPlainText(QStringLiteral(" \n \n"));
    QString message;
    // click() blocks inside the message box's own loop, so the answer is queued on a timer before
    // the click.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) message = box->text();
        if (box) box->accept();
    });
    form.bsSkinButtonTranslate->click();
    EXPECT_EQ(message, QStringLiteral("请输入要翻译的文字！"));
}

TEST(TFormTranslate, ClosedMidRunNothingArrivesAfterwards) {
    TranslateServer service;
    auto* form = new TFormTranslate(service.settings, nullptr);
    form->bsSkinMemoText->setPlainText(QStringLiteral("hello\nslow\nworld"));
    form->bsSkinButtonTranslate->click();
    // Two words asked means "slow" is being held in the handler and "world" has not yet been sent.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(service.lock);
        return service.asked.size() == 2;
    }));
    delete form;  // the window goes while "slow" is being asked
    service.release = true;
    // Releasing the slow reply and waiting 300 ms would give a run still going time to ask for
    // "world", so a count still at 2 shows that deleting the window stopped it.
    QTest::qWait(300);
    std::lock_guard<std::mutex> guard(service.lock);
    EXPECT_EQ(service.asked.size(), 2u);  // "world" was never asked for
}
