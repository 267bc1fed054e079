// Find in page with the real engines: Ctrl+F, the first search, F3, and a word the page lacks.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "E2eFixture.h"
#include "shell/page/TFindInPage.h"

namespace {

// The parameter is the engine index handed to OpenInNewTab, 0 or 1.
class FindE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(FindE2eTest, CtrlFAndF3FindAWordInThePage) {
    auto w = Start();
    w->OpenInNewTab(base + "/words", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("中文标题：words")));
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    TFormFindWebPage* window = w->FindInPage()->Window();
    ASSERT_NE(window, nullptr);
    window->bsSkinEditText->setText(QStringLiteral("中文"));
    window->bsSkinButtonNext->click();
    // A predicate that never holds turns WaitUntil into a fixed 800 ms pause for the engine's
    // asynchronous search; an empty result label afterwards means the word was found.
    WaitUntil([] { return false; }, 800);
    EXPECT_TRUE(window->LabelResult->text().isEmpty());  // found at the first try
    QApplication::setActiveWindow(w.get());
    // F3 repeats the last search from the main window, which is made active again first.
    QTest::keyClick(w.get(), Qt::Key_F3);
    WaitUntil([] { return false; }, 800);
    EXPECT_TRUE(window->LabelResult->text().isEmpty());
    if (GetParam() == 0) SaveShot(w->grab().toImage(), "find_in_page.png");
    window->bsSkinEditText->setText(QStringLiteral("西瓜"));
    window->bsSkinButtonNext->click();
    // A word the page lacks sets the label to 找不到, so this waits for that text instead of pausing.
    EXPECT_TRUE(WaitUntil([&] { return window->LabelResult->text() == QStringLiteral("找不到"); }));
}

// EngineName names each instance after its engine.
INSTANTIATE_TEST_SUITE_P(BothEngines, FindE2eTest, ::testing::Values(0, 1), EngineName);
