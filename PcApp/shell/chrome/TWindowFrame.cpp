#include "shell/chrome/TWindowFrame.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWindow>

#include "common/AddressRule.h"
#include "shell/TBrowserServices.h"
#include "shell/TBrowserTab.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "shell/chrome/FrameZones.h"
#include "shell/chrome/TSkins.h"
#include "store/TConfig.h"

namespace {

// The first local file among the dropped ones (at most 260 characters, as the longest path the
// browser takes from a drop).
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && path.size() <= 260) return path;
    }
    return {};
}

}  // namespace

TWindowFrame::TWindowFrame(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services,
                           TSkins& skins)
    : QObject(nullptr),
      window_(window),
      main_(window.Window()),
      tabs_(tabs),
      services_(services),
      skins_(skins) {
    main_.setWindowFlag(Qt::FramelessWindowHint);
    main_.setAcceptDrops(true);
    FitFrame();
    qApp->installEventFilter(this);
}

TWindowFrame::~TWindowFrame() {
    qApp->removeEventFilter(this);
    if (cursorSet_) QApplication::restoreOverrideCursor();
}

void TWindowFrame::FitFrame() {
    // The sizing borders lie on a frame of the window's own, not over the page's scroll bars;
    // a maximised window has none.
    const int frame = main_.isMaximized() || main_.isFullScreen() ? 0 : kFrame;
    main_.setContentsMargins(frame, frame, frame, frame);
}

void TWindowFrame::ToggleMaximized() {
    if (main_.isMaximized()) {
        main_.showNormal();
    } else {
        main_.showMaximized();
    }
}

bool TWindowFrame::FrameEnabled() const {
    return !tabs_.IsClosing() && !(services_.Config() && services_.Config()->HotKeysDisabled);
}

bool TWindowFrame::InWindow(QObject* watched, QPoint global, QPoint& pos) const {
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &main_)
        return false;
    pos = global - main_.mapToGlobal(QPoint());
    return true;
}

void TWindowFrame::SetCursor(Qt::CursorShape shape) {
    if (shape == Qt::ArrowCursor) {
        if (cursorSet_) QApplication::restoreOverrideCursor();
        cursorSet_ = false;
        return;
    }
    if (cursorSet_) {
        QApplication::changeOverrideCursor(shape);
    } else {
        QApplication::setOverrideCursor(shape);
        cursorSet_ = true;
    }
}

bool TWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            return MouseMove(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return MousePress(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (!dragging_) return false;
            dragging_ = false;
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &main_)
                return false;
            return Drop(event);
        case QEvent::WindowActivate:
            // The page takes the keys, unless the user was typing in one of the fields or has
            // just clicked into one: without a window manager the click comes before the window
            // is active, and only the window knows where it went.
            if (watched == &main_ && !qobject_cast<QLineEdit*>(QApplication::focusWidget()) &&
                !qobject_cast<QLineEdit*>(main_.focusWidget())) {
                if (TBrowserTab* record = tabs_.CurrentTab(); record && record->Shown())
                    record->Shown()->Widget()->setFocus(Qt::ActiveWindowFocusReason);
            }
            return false;
        case QEvent::WindowStateChange:
            if (watched == &main_) FitFrame();
            return false;
        default:
            return false;
    }
}

bool TWindowFrame::MouseMove(QObject* watched, QMouseEvent* event) {
    if (dragging_) {
        const QPoint delta = event->globalPos() - dragStart_;
        if (dragEdges_) {
            main_.setGeometry(
                FrameZones::Resized(startGeometry_, dragEdges_, delta, main_.minimumSize()));
        } else {
            main_.move(startGeometry_.topLeft() + delta);
        }
        return true;
    }
    if (!FrameEnabled() || main_.isMaximized() || QApplication::mouseButtons() != Qt::NoButton) {
        if (cursorSet_ && !dragging_ && QApplication::mouseButtons() == Qt::NoButton)
            SetCursor(Qt::ArrowCursor);
        return false;
    }
    // Only over the main window itself, not over another window of the program above it.
    QPoint pos;
    const bool over = InWindow(watched, event->globalPos(), pos) && main_.rect().contains(pos) &&
                      QApplication::activePopupWidget() == nullptr;
    SetCursor(over ? FrameZones::CursorFor(FrameZones::EdgesAt(pos, main_.size()))
                   : Qt::ArrowCursor);
    return false;
}

bool TWindowFrame::MousePress(QObject* watched, QMouseEvent* event) {
    QPoint pos;
    if (!InWindow(watched, event->globalPos(), pos)) return false;
    // Any press elsewhere in the window closes the skin panel (the suggestions close
    // themselves).
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* panel = skins_.Panel();
    if (panel->isVisible() && widget != panel && !panel->isAncestorOf(widget) &&
        widget != window_.Frame()->ButtonSkin)
        panel->hide();
    if (event->button() != Qt::LeftButton || !FrameEnabled()) return false;

    TFrameBrowser1* frame = window_.Frame();
    const QWidget* add = frame->PanelAdd;
    const int addRight = add->mapTo(&main_, QPoint(add->width(), 0)).x();
    const int buttonsLeft = frame->bsSkinPanelControlBox->mapTo(&main_, QPoint()).x();
    const bool caption =
        FrameZones::IsCaption(pos, addRight, buttonsLeft,
                              frame->PageControl1Tabs->mapTo(&main_, QPoint()).y() +
                                  frame->PageControl1Tabs->height()) ||
        watched == frame->ImageLogo;
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (!caption || watched == frame->ImageLogo) return false;
        ToggleMaximized();
        return true;
    }
    const Qt::Edges edges =
        main_.isMaximized() ? Qt::Edges() : FrameZones::EdgesAt(pos, main_.size());
    if (!edges && !caption) return false;
    // A maximised window is the window manager's to move (dragging it out restores it).
    QWindow* window = main_.windowHandle();
    const bool byManager =
        window && (edges ? window->startSystemResize(edges) : window->startSystemMove());
    if (!byManager && !main_.isMaximized()) {
        dragging_ = true;
        dragEdges_ = edges;
        dragStart_ = event->globalPos();
        startGeometry_ = main_.geometry();
    }
    return true;
}

bool TWindowFrame::Drop(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = DroppedFile(drop->mimeData());
    if (path.isEmpty()) return false;  // text and links dragged within a page stay the page's
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        const std::string address = OpenableAddress(path.toStdString(), TAddressSource::Dropped);
        if (!address.empty()) window_.OpenInNewTab(address, 0);
    }
    return true;
}
