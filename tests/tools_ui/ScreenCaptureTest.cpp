#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "support/TTempDir.h"
#include "tools/ui/TCaptureToolbar.h"
#include "tools/ui/TFormScreenCapture.h"

namespace {

const QColor kRed("#FF0000");

// A window that fills the screen with a known picture: grey with a blue square.
class TPattern : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.fillRect(rect(), QColor(200, 200, 200));
        g.fillRect(QRect(400, 300, 200, 200), QColor(0, 0, 255));
    }
};

void Pause(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void Drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) {
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    Pause(250);  // presses on the selection closer than 200 ms apart would finish
}

bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

}  // namespace

TEST(ScreenCapture, SelectAnnotateUndoCopyAndSave) {
    TPattern pattern;
    pattern.setGeometry(QApplication::primaryScreen()->geometry());
    pattern.showFullScreen();
    Pause(500);
    const QImage frozen = TFormScreenCapture::GrabScreen(&pattern);
    ASSERT_EQ(frozen.pixelColor(450, 350), QColor(0, 0, 255));
    ASSERT_EQ(frozen.pixelColor(50, 50), QColor(200, 200, 200));

    TFormScreenCapture capture(frozen, nullptr);
    capture.show();
    Pause(200);
    // Before the first drag the screen is dimmed at once, with a word on what to do.
    const QImage waiting = capture.grab().toImage();
    EXPECT_LT(qGray(waiting.pixel(50, 50)), 170);
    int light = 0;
    for (int x = capture.width() / 2 - 100; x < capture.width() / 2 + 100; ++x)
        light += qGray(waiting.pixel(x, capture.height() / 2)) > 200;
    EXPECT_GT(light, 0) << "no hint in the middle of the screen";
    const QString folder = QStringLiteral(SKR_TEST_OUTPUT);
    QDir().mkpath(folder);
    waiting.save(folder + "/screen_capture_waiting.png");
    // The selection is dragged from its bottom-right corner to its top-left one.
    Drag(&capture, QPoint(650, 550), QPoint(350, 250));
    const auto sel = capture.Selection();
    EXPECT_EQ((QRect(sel.left, sel.top, sel.width, sel.height)), QRect(350, 250, 300, 300));
    ASSERT_TRUE(capture.Toolbar()->isVisible());

    // A rectangle in red, two pixels wide, then an arrow; the arrow is undone.
    capture.Toolbar()->ToolButton1->click();
    Drag(&capture, QPoint(370, 270), QPoint(420, 320));
    EXPECT_TRUE(capture.EditingStarted());
    capture.Toolbar()->ToolButton6->click();
    Drag(&capture, QPoint(500, 520), QPoint(620, 380));
    EXPECT_TRUE(IsRed(capture.Picture().pixel(560, 450)));
    EXPECT_EQ(capture.UndoDepth(), 3u);
    QTest::keyClick(&capture, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(capture.UndoDepth(), 2u);

    // Once drawn on, the selection stays: arrow keys and handles no longer move it.
    QTest::keyClick(&capture, Qt::Key_Left);
    EXPECT_EQ(capture.Selection().left, 350);

    // A drag released outside the selection leaves nothing.
    capture.Toolbar()->ToolButton1->click();
    Drag(&capture, QPoint(380, 400), QPoint(700, 600));
    EXPECT_EQ(capture.UndoDepth(), 2u);

    // What a user sees: the selection, its handles, the size and the annotation.
    capture.Toolbar()->ToolButton1->setChecked(false);
    Pause(200);
    capture.grab().save(folder + "/screen_capture.png");

    // Finishing copies the selection: its size, the rectangle's red outline, no arrow.
    QApplication::clipboard()->clear();
    capture.Toolbar()->ToolButtonSave->click();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(300, 300));
    EXPECT_TRUE(IsRed(copied.pixel(20, 40)));  // the rectangle's left edge at x 370
    EXPECT_TRUE(IsRed(copied.pixel(40, 20)));  // its top edge at y 270
    EXPECT_EQ(copied.pixelColor(40, 40), QColor(200, 200, 200));  // hollow
    EXPECT_EQ(copied.pixelColor(210, 200), QColor(0, 0, 255));    // where the arrow was
    EXPECT_EQ(copied.pixelColor(290, 290), QColor(200, 200, 200));
    EXPECT_FALSE(capture.isVisible());
}

TEST(ScreenCapture, SavesThePngOrJpegItCopiesAndUndoKeepsTheFrozenScreen) {
    QImage frozen(800, 600, QImage::Format_RGB32);
    frozen.fill(QColor(30, 120, 60));
    TTempDir dir;
    for (const char* name : {"shot.png", "shot.jpg", "plain"}) {
        TFormScreenCapture capture(frozen, nullptr);
        capture.show();
        Pause(100);
        // Undo right after opening does nothing.
        capture.Undo();
        EXPECT_EQ(capture.UndoDepth(), 1u);
        Drag(&capture, QPoint(100, 100), QPoint(300, 200));
        capture.Toolbar()->ToolButton4->click();  // pen
        Drag(&capture, QPoint(120, 120), QPoint(250, 180));
        const std::string path = dir.File(name);
        capture.AskSavePath = [&] { return QString::fromStdString(path); };
        const QImage expected = capture.Result();
        capture.SaveToFile();
        EXPECT_FALSE(capture.isVisible());
        const bool jpeg = std::string(name) == "shot.jpg";
        const QImage saved(QString::fromStdString(jpeg                           ? path
                                                  : std::string(name) == "plain" ? path + ".png"
                                                                                 : path));
        ASSERT_EQ(saved.size(), QSize(200, 100)) << name;
        if (!jpeg) {
            EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expected) << name;
        }
        EXPECT_TRUE(IsRed(saved.pixel(85, 50)) || jpeg) << name;  // on the pen stroke
    }
}

TEST(ScreenCapture, TextIsTypedInABoxAndDrawnWhenAnotherToolIsChosen) {
    QImage frozen(800, 600, QImage::Format_RGB32);
    frozen.fill(Qt::white);
    TFormScreenCapture capture(frozen, nullptr);
    capture.show();
    Pause(100);
    Drag(&capture, QPoint(100, 100), QPoint(400, 300));
    capture.Toolbar()->ToolButton5->click();
    EXPECT_TRUE(capture.Toolbar()->PanelFontSize->isVisible());
    EXPECT_FALSE(capture.Toolbar()->PanelWide->isVisible());
    QTest::mouseClick(&capture, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    ASSERT_TRUE(capture.Memo()->isVisible());
    EXPECT_EQ(capture.Memo()->pos(), QPoint(150, 150));
    capture.Memo()->insertPlainText(QStringLiteral("你好，世界"));
    // The box grows with its text but never past the selection.
    EXPECT_GT(capture.Memo()->width(), 50);
    EXPECT_LE(capture.Memo()->geometry().right(), 400);
    const size_t depth = capture.UndoDepth();
    capture.Toolbar()->ToolButton1->click();
    EXPECT_EQ(capture.UndoDepth(), depth + 1);
    EXPECT_FALSE(capture.Memo()->isVisible());
    int red = 0;
    for (int y = 150; y < 200; ++y)
        for (int x = 150; x < 300; ++x) red += IsRed(capture.Picture().pixel(x, y)) ? 1 : 0;
    EXPECT_GT(red, 20);
    // Undo takes the text away again.
    capture.Undo();
    EXPECT_EQ(capture.Picture().pixelColor(160, 160), QColor(Qt::white));
}
