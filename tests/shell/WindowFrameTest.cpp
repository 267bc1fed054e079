// The frameless window: its border zones as plain geometry, then moving, sizing and dropping
// files on the main window over the scripted engine (no window manager here: the window moves
// itself), and its texts under a dark desktop theme.
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "ScriptedShellFixture.h"
#include "shell/TFrameBrowser1.h"
#include "shell/chrome/FrameZones.h"
#include "store/TConfig.h"
#include "support/UiTestHelpers.h"

TEST(FrameZonesTest, BordersCornersAndTheCaption) {
    const QSize window(800, 600);
    struct TCase {
        QPoint pos;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    const TCase cases[] = {
        {{400, 300}, {}, Qt::ArrowCursor},
        {{7, 300}, {}, Qt::ArrowCursor},
        {{6, 300}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{794, 300}, Qt::RightEdge, Qt::SizeHorCursor},
        {{400, 0}, Qt::TopEdge, Qt::SizeVerCursor},
        {{400, 600}, Qt::BottomEdge, Qt::SizeVerCursor},
        {{2, 3}, Qt::LeftEdge | Qt::TopEdge, Qt::SizeFDiagCursor},
        {{798, 598}, Qt::RightEdge | Qt::BottomEdge, Qt::SizeFDiagCursor},
        {{798, 2}, Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor},
        {{1, 597}, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor},
        {{-1, 300}, {}, Qt::ArrowCursor},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FrameZones::EdgesAt(c.pos, window), c.edges) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(FrameZones::CursorFor(FrameZones::EdgesAt(c.pos, window)), c.cursor);
    }
    EXPECT_TRUE(FrameZones::IsCaption({300, 10}, 250, 700, 31));
    EXPECT_FALSE(FrameZones::IsCaption({240, 10}, 250, 700, 31));  // the tabs
    EXPECT_FALSE(FrameZones::IsCaption({710, 10}, 250, 700, 31));  // the window buttons
    EXPECT_FALSE(FrameZones::IsCaption({300, 40}, 250, 700, 31));  // the address row
    // Sizing keeps the opposite edge and the minimum size.
    const QRect start(100, 100, 800, 600);
    EXPECT_EQ(FrameZones::Resized(start, Qt::LeftEdge, {50, 0}, {640, 480}),
              QRect(150, 100, 750, 600));
    EXPECT_EQ(FrameZones::Resized(start, Qt::LeftEdge, {500, 0}, {640, 480}),
              QRect(260, 100, 640, 600));
    EXPECT_EQ(FrameZones::Resized(start, Qt::RightEdge | Qt::BottomEdge, {30, 40}, {640, 480}),
              QRect(100, 100, 830, 640));
}

namespace {

class WindowFrameTest : public TFormMainTest {
protected:
    // A press, a move by delta and a release at a place of the window, as the mouse sends them.
    static void Drag(TFormMain& w, QPoint from, QPoint delta) {
        QWidget* target = w.childAt(from);
        if (!target) target = &w;
        const QPoint global = w.mapToGlobal(from);
        const auto send = [target](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, target->mapFromGlobal(at), at, Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, global, Qt::LeftButton);
        send(QEvent::MouseMove, global + delta, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, global + delta, Qt::NoButton);
    }
    static QPoint EmptyStrip(TFormMain& w) {
        QWidget* buttons = w.Frame()->bsSkinPanelControlBox;
        return QPoint(buttons->mapTo(&w, QPoint()).x() - 40, 12);
    }
};

}  // namespace

TEST_F(WindowFrameTest, TheEmptyTabStripMovesTheWindowAndTheBordersSizeIt) {
    auto w = Start({"http://one.test/"});
    ASSERT_TRUE(Settled(*w));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    // The sizing borders are the window's own frame, not the page's edge.
    EXPECT_EQ(w->contentsMargins(), QMargins(4, 4, 4, 4));
    w->showMaximized();
    EXPECT_EQ(w->contentsMargins(), QMargins());
    w->showNormal();
    EXPECT_EQ(w->contentsMargins(), QMargins(4, 4, 4, 4));
    const QRect before = w->geometry();
    Drag(*w, EmptyStrip(*w), {30, 20});
    EXPECT_EQ(w->geometry(), before.translated(30, 20));

    const QRect moved = w->geometry();
    Drag(*w, {w->width() - 2, w->height() / 2}, {40, 0});
    EXPECT_EQ(w->geometry(), moved.adjusted(0, 0, 40, 0));

    // Inside the page nothing moves; with all shortcuts off, neither border nor strip does.
    const QRect sized = w->geometry();
    Drag(*w, {w->width() / 2, w->height() / 2}, {30, 30});
    w->Services().Config()->HotKeysDisabled = true;
    Drag(*w, EmptyStrip(*w), {30, 20});
    Drag(*w, {w->width() - 2, w->height() / 2}, {40, 0});
    EXPECT_EQ(w->geometry(), sized);
}

TEST_F(WindowFrameTest, AFileDroppedOnTheWindowOpensInANewTab) {
    auto w = Start({"http://one.test/"});
    ASSERT_TRUE(Settled(*w));
    const std::string file = profileDir.Path() + "dropped page.html";
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("http://not.a.file/")),
                  QUrl::fromLocalFile(QString::fromStdString(file))});
    QWidget* page = Shown(*w)->Widget();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);
    ASSERT_TRUE(WaitUntil([&] { return w->Tabs().PageCount() == 4; }));
    EXPECT_EQ(w->Tabs().ActivePageIndex(), 2);
    EXPECT_EQ(Shown(*w)->loads.front(), file);
}

namespace {

// The largest difference in lightness between the most common colour of a picture (its
// background) and any other pixel of it (its text).
int TextContrast(const QImage& picture) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) std::tie(background, most) = std::make_pair(it.key(), it.value());
    int contrast = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        contrast = std::max(contrast, std::abs(qGray(it.key()) - qGray(background)));
    return contrast;
}

}  // namespace

TEST_F(WindowFrameTest, UnderADarkDesktopThemeEveryTextOfTheWindowStaysReadable) {
    // The colours of a dark desktop theme: light texts on dark fields.
    struct TRestore {
        QPalette desktop = QApplication::palette();
        ~TRestore() { QApplication::setPalette(desktop); }
    } restore;
    QPalette dark;
    for (auto [role, color] : {std::pair{QPalette::Window, QColor(0x30, 0x30, 0x30)},
                               {QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0)},
                               {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                               {QPalette::Text, QColor(0xe0, 0xe0, 0xe0)},
                               {QPalette::Button, QColor(0x40, 0x40, 0x40)},
                               {QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0)}})
        dark.setColor(role, color);
    QApplication::setPalette(dark);
    auto w = Start({"http://one.test/"});
    ASSERT_TRUE(Settled(*w));
    w->Frame()->EditUrl->setText(QStringLiteral("http://readable.test/"));
    w->Frame()->EditSearch->setText(QStringLiteral("看得见"));
    w->PanelConfirm()->show();
    QApplication::processEvents();
    // What the user sees: each part cut out of the whole window.
    const QImage shot = w->grab().toImage();
    SaveShot(shot, QStringLiteral("main-window-dark-theme.png"));
    const QList<QWidget*> parts = {w->Frame()->EditUrl, w->Frame()->EditSearch,
                                   w->Frame()->SpeedButtonCalc,
                                   w->Frame()->bsSkinSpeedButtonDownload, w->PanelConfirm()};
    for (QWidget* part : parts)
        EXPECT_GE(TextContrast(shot.copy(QRect(part->mapTo(w.get(), QPoint()), part->size()))), 120)
            << part->objectName().toStdString();
}
