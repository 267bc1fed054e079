/*
 * Drives the Qt message box wrapper, the thumbnail and window helpers, the message target that
 * hands posted messages to the event loop, and the Chinese translations installed at startup. A
 * modal box is answered from a timer armed before ShowMessageBox blocks: its callback runs inside
 * the box's own event loop, finds the visible box among the top-level widgets and clicks a button.
 * The message target test shows that Post only queues the call, which runs once events are
 * processed on this thread.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "common/MessageBoxRules.h"
#include "common/TMessageQueue.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ScreenUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "support/TTempDir.h"

namespace {

// Presses the button with the given text on the next message box that appears.
void PressLater(const QString& text) {
    // 50 ms gives the modal box time to show; the callback runs inside the box's loop, because
    // ShowMessageBox does not return until a button is clicked.
    QTimer::singleShot(50, [text] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            // Every box carries the program's title, whatever its flags.
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Quillmere"));
            for (QAbstractButton* b : box->buttons())
                if (b->text() == text) b->click();
        }
    });
}

}  // namespace

// Each button's text maps back to the result codes: 是 gives IDYES, 否 gives IDNO and 确定 gives IDOK.
TEST(MessageBox, ButtonsAnswerWithTheStandardResults) {
    PressLater(QStringLiteral("是"));
    EXPECT_EQ(ShowMessageBox(QStringLiteral("确定要全部删除吗？"), 36), IDYES);
    PressLater(QStringLiteral("否"));
    EXPECT_EQ(ShowMessageBox(QStringLiteral("确定要全部删除吗？"), MB_YESNO), IDNO);
    PressLater(QStringLiteral("确定"));
    EXPECT_EQ(ShowMessageBox(QStringLiteral("删除失败！"), MB_OK), IDOK);
}

TEST(MessageBox, TheSecondButtonCanBeTheDefault) {
    for (const int flags :
         {static_cast<int>(MB_YESNO), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2}) {
        // Captured by reference: the timer fires while ShowMessageBox is still blocking, so the
        // variable is in scope when it is written.
        QString byDefault;
        QTimer::singleShot(50, [&byDefault] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
                // Clicking any button closes the box and lets ShowMessageBox return; which one
                // does not matter here.
                box->buttons().first()->click();
            }
        });
        ShowMessageBox(QStringLiteral("是否同时删除您的个人数据？"), flags);
        // 否, the second button, is the default only when MB_DEFBUTTON2 is set.
        EXPECT_EQ(byDefault == QStringLiteral("否"), (flags & MB_DEFBUTTON2) != 0) << flags;
    }
}

TEST(ScreenUtils, ThumbnailKeepsProportionsAndMargin) {
    TTempDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString source = QString::fromStdString(dir.File("p.png"));
    ASSERT_TRUE(picture.save(source));
    const QString target = QString::fromStdString(dir.File("t.bmp"));
    // A 200 by 100 picture fitted to 16 pixels keeps its 2:1 shape and comes out 16 by 8; the
    // corner pixel is the white margin and the middle pixel (8, 4) keeps the red.
    const QImage thumb = MakeThumbnail(source, target, 16, true);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(16, 8));
    EXPECT_EQ(QColor(thumb.pixel(0, 0)), QColor(Qt::white));  // the one-pixel margin
    EXPECT_EQ(QColor(thumb.pixel(8, 4)), QColor(Qt::red));
    // The same target a second time gives a null image, so an existing thumbnail is not written
    // over; a missing source gives null too.
    EXPECT_TRUE(MakeThumbnail(source, target, 16, true).isNull());  // the target exists now
    EXPECT_TRUE(
        MakeThumbnail(QString::fromStdString(dir.File("none.png")), QString(), 16, false).isNull());
}

TEST(ScreenUtils, ControlOfAWindowIsItsTabPage) {
    QWidget page;
    page.setProperty("TabPage", true);
    QWidget inner(&page);
    QWidget deeper(&inner);
    QWidget stray;
    // The lookup climbs the parent chain to the nearest widget with the TabPage property, two
    // levels up here; a widget with no such ancestor gives null.
    EXPECT_EQ(FindControlByWindow(&deeper), &page);
    EXPECT_EQ(FindControlByWindow(&stray), nullptr);
    // Starting at -1 makes a call that leaves the values untouched fail the checks.
    int width = -1, height = -1;
    GetScreenResolution(width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

// The WM_SYNCHRONIZE message carries a TSyncCall that is delivered as a Qt event, so ran stays
// false after Post and turns true only once processEvents runs.
TEST(TQtMessageTarget, MessagesArriveAsEventsOnTheReceiversThread) {
    TQtMainThreadInvoker invoker;
    TQtMessageTarget target(&invoker);
    bool ran = false;
    auto call = std::make_unique<TSyncCall>([&] { ran = true; });
    TMessage message;
    message.id = WM_SYNCHRONIZE;
    message.payload = std::move(call);
    target.Post(std::move(message));
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(TQtTranslations, QtsOwnTextsAndTheCompatibilityEnginesFormTextsAreChinese) {
    // Installed by the test program's main as by the browser's.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Qt's own button texts come from its installed translation.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    const QString refused = QCoreApplication::translate("QAbstractSocket", "Connection refused");
    // Only a change is checked for the socket text, not its wording.
    EXPECT_NE(refused, QStringLiteral("Connection refused"));
    EXPECT_EQ(QCoreApplication::translate("QWebPage", "No file selected"),
              QStringLiteral("未选择任何文件"));
    // The plural form fills %n with the count, 3 here.
    EXPECT_EQ(QCoreApplication::translate("QWebPage", "%n file(s)", nullptr, 3),
              QStringLiteral("3 个文件"));
    EXPECT_EQ(QCoreApplication::translate("QWebFrame", "Request blocked"),
              QStringLiteral("请求被阻止"));
    // Texts of other contexts that no file translates stay as they are.
    EXPECT_EQ(QCoreApplication::translate("Elsewhere", "Choose File"), QStringLiteral("Choose File"));
}
