/*
 * Runs a frameless, topmost capture window over a frozen picture of the screen. The mouse handlers
 * form a small state machine on drag_. A first left drag makes the selection. After that the
 * selection can be resized by its handles, moved by dragging or with the arrow keys, or drawn on
 * with the toolbar's tool. Once drawing has begun (editing_), the selection stays fixed.
 * selection_, selected_, editing_, image_ and the undo stack are shared with DrawStep, CommitMemo,
 * Undo, Finish and SaveToFile. paintEvent dims everything outside the selection and draws its
 * frame and handles.
 */
#include "tools/ui/TFormScreenCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

#include "common/ui/MessageBox.h"
#include "tools/ui/TCaptureToolbar.h"

using namespace CaptureGeometry;
using CaptureDrawing::TTool;

namespace {

const QColor kHighlight("#1e88e5");

}  // namespace

QImage TFormScreenCapture::GrabScreen(QWidget* on) {
    // Falls back to the primary screen when no widget is given or it has no screen.
    QScreen* screen = on && on->screen() ? on->screen() : QGuiApplication::primaryScreen();
    const QPixmap grabbed = screen->grabWindow(0);
    // The capture is in device pixels; the window works in the screen's logical size.
    QImage frozen(screen->geometry().size(), QImage::Format_RGB32);
    // Drawing into the target rect scales the grab: at a device pixel ratio of 2, a 3840×2160 grab
    // is drawn down into a 1920×1080 logical image.
    QPainter g(&frozen);
    g.drawPixmap(frozen.rect(), grabbed);
    return frozen;
}

// undo_ is built from image_, which works because image_ is declared before it and so is
// initialised first.
TFormScreenCapture::TFormScreenCapture(const QImage& frozen, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Window),
      image_(frozen.convertToFormat(QImage::Format_RGB32)),
      undo_(image_, kMaxUndoEntries) {
    setObjectName(QStringLiteral("TFormScreenCapture"));
    setWindowTitle(QStringLiteral("截图"));
    setCursor(Qt::CrossCursor);
    // Tracking delivers mouse moves with no button held, which mouseMoveEvent uses to set the
    // cursor.
    setMouseTracking(true);
    AskSavePath = [this] {
        return QFileDialog::getSaveFileName(
            this, QStringLiteral("保存截图"), QStringLiteral("截图.png"),
            QStringLiteral("PNG 图片 (*.png);;JPEG 图片 (*.jpg *.jpeg)"));
    };
    toolbar_ = new TCaptureToolbar(this);
    toolbar_->hide();
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setFrameStyle(QFrame::Box);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The transparent background lets the picture show through the text box; the text is red until
    // the toolbar picks a colour.
    memo_->setStyleSheet(QStringLiteral("background: transparent; color: #FF0000;"));
    QFont font = memo_->font();
    font.setPointSize(9);
    memo_->setFont(font);
    memo_->hide();
    sizeLabel_ = new QLabel(this);
    sizeLabel_->setStyleSheet(
        QStringLiteral("background: rgba(0,0,0,160); color: white; padding: 1px 4px;"));
    sizeLabel_->hide();

    connect(memo_, &QPlainTextEdit::textChanged, this, [this] { FitMemo(); });
    // Choosing another tool draws any pending text onto the picture and hides the box.
    toolbar_->OnToolChosen = [this] {
        CommitMemo();
        memo_->hide();
    };
    toolbar_->OnColour = [this](const QColor& colour) {
        memo_->setStyleSheet(
            QStringLiteral("background: transparent; color: %1;").arg(colour.name()));
    };
    toolbar_->OnFontSize = [this](int size) {
        QFont f = memo_->font();
        f.setPointSize(size);
        memo_->setFont(f);
        FitMemo();
    };
    connect(toolbar_->ToolButtonUndo, &QToolButton::clicked, this, [this] { Undo(); });
    connect(toolbar_->ToolButtonClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(toolbar_->ToolButtonSave, &QToolButton::clicked, this, [this] { Finish(); });
    connect(toolbar_->ToolButtonSaveFile, &QToolButton::clicked, this, [this] { SaveToFile(); });
    setGeometry(QRect(QPoint(0, 0), image_.size()));
}

TFormScreenCapture::~TFormScreenCapture() = default;

QImage TFormScreenCapture::Result() const {
    return image_.copy(CaptureDrawing::ToQRect(selection_));
}

void TFormScreenCapture::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.drawImage(0, 0, image_);
    // While the first drag is under way, the hint is hidden and the live selection is drawn
    // instead.
    if (!selected_ && drag_ != TDrag::Making) {
        // Before the first drag the whole screen is dimmed and says what to do: the user sees
        // that capturing has begun and how to leave it.
        g.fillRect(rect(), QColor(0, 0, 0, 90));
        const QString hint = QStringLiteral("按住鼠标左键拖动，选择要截取的区域；右键或 Esc 退出");
        QFont font = g.font();
        font.setPixelSize(16);
        g.setFont(font);
        QRect box = g.fontMetrics().boundingRect(hint).adjusted(-16, -10, 16, 10);
        box.moveCenter(rect().center());
        g.fillRect(box, QColor(0, 0, 0, 170));
        g.setPen(Qt::white);
        g.drawText(box, Qt::AlignCenter, hint);
        return;
    }
    // The screen outside the selection is dimmed, so that what will be taken stands out.
    const QRect sel = CaptureDrawing::ToQRect(Normalised(selection_));
    QRegion outside(rect());
    outside -= sel;
    g.setClipRegion(outside);
    g.fillRect(rect(), QColor(0, 0, 0, 90));
    g.setClipping(false);
    g.setPen(QPen(kHighlight, 1));
    // Shrinking by one pixel puts the 1-pixel frame on the selection's last row and column: for a
    // 100×50 selection at 10,10, the frame ends at 109,59.
    g.drawRect(sel.adjusted(0, 0, -1, -1));
    // Handles appear only after the selection is released.
    if (!selected_) return;
    for (const TPoint& h : Handles(selection_))
        g.fillRect(QRect(h.x, h.y, kHandleSize, kHandleSize), kHighlight);
}

void TFormScreenCapture::SelectionChanged() {
    const TRect r = Normalised(selection_);
    sizeLabel_->setText(QStringLiteral("%1 × %2").arg(r.width).arg(r.height));
    sizeLabel_->adjustSize();
    // The label sits 2 pixels above the selection, and is held at y 0 when the selection touches
    // the top edge.
    sizeLabel_->move(r.left, std::max(0, r.top - sizeLabel_->height() - 2));
    // Hidden while both sides are 0, as they are right after the press.
    sizeLabel_->setVisible(r.width > 0 || r.height > 0);
    update();
}

void TFormScreenCapture::PlaceToolbar() {
    toolbar_->adjustSize();
    const TPoint at =
        ToolbarAt(selection_, toolbar_->width(), toolbar_->height(), width(), height());
    toolbar_->move(at.x, at.y);
    toolbar_->show();
    // Raised so the toolbar stays above the text box and the size label.
    toolbar_->raise();
}

void TFormScreenCapture::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->pos();
    if (event->button() == Qt::RightButton) {
        // A right click lets go of a selection not yet drawn on, or leaves.
        if (selected_ && !editing_) {
            selected_ = false;
            selection_ = {};
            toolbar_->hide();
            sizeLabel_->hide();
            setCursor(Qt::CrossCursor);
            update();
        } else {
            reject();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // The press point and the selection at press time are kept, so a move is measured from where
    // the drag began instead of being summed event by event.
    pressPoint_ = at;
    pressSelection_ = selection_;
    if (!selected_) {
        drag_ = TDrag::Making;
        // The new selection starts with no size at the press point; its width and height may go
        // negative while dragging up or left.
        selection_ = {at.x(), at.y(), 0, 0};
        SelectionChanged();
        return;
    }
    // Handles work only before editing. handle_ counts from 1 into Handles(), and 0 means no
    // handle was hit.
    if (!editing_ && (handle_ = HandleAt(selection_, {at.x(), at.y()})) != 0) {
        drag_ = TDrag::Resizing;
        const TPoint h = Handles(selection_)[static_cast<size_t>(handle_ - 1)];
        // Keeping the grip offset stops the handle from jumping to the cursor.
        handleOffset_ = at - QPoint(h.x, h.y);
        toolbar_->hide();
        return;
    }
    // Once a selection exists, a press outside it is ignored.
    if (!Contains(selection_, {at.x(), at.y()})) return;
    // Two presses within 200 ms on the selection finish the capture.
    if (lastPress_.isValid() && lastPress_.elapsed() <= 200) {
        Finish();
        return;
    }
    lastPress_.start();
    p0_ = at;
    lastPoint_ = at;
    // A chosen tool starts drawing. Without a tool, the selection moves unless editing has begun,
    // and then the press does nothing.
    drag_ = toolbar_->Tool() != TTool::None ? TDrag::Drawing
            : editing_                      ? TDrag::None
                                            : TDrag::Moving;
}

void TFormScreenCapture::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->pos();
    // True unless exactly the left button is held, so hovering or other button mixes only update
    // the cursor.
    if (!(event->buttons() & Qt::LeftButton) || event->buttons() != Qt::LeftButton) {
        if (editing_)
            setCursor(toolbar_->Tool() != TTool::None ? Qt::CrossCursor : Qt::ArrowCursor);
        else if (selected_)
            setCursor(HandleAt(selection_, {at.x(), at.y()})   ? Qt::SizeAllCursor
                      : Contains(selection_, {at.x(), at.y()}) ? Qt::SizeAllCursor
                                                               : Qt::ArrowCursor);
        return;
    }
    switch (drag_) {
        case TDrag::Making:
            // Width and height grow from the press point and can be negative; they are normalised
            // on release.
            selection_.width = at.x() - pressPoint_.x();
            selection_.height = at.y() - pressPoint_.y();
            SelectionChanged();
            break;
        case TDrag::Resizing: {
            const QPoint h = at - handleOffset_;
            selection_ = AfterHandleDrag(selection_, handle_, {h.x(), h.y()});
            SelectionChanged();
            break;
        }
        case TDrag::Moving: {
            TRect moved = pressSelection_;
            moved.left += at.x() - pressPoint_.x();
            moved.top += at.y() - pressPoint_.y();
            // Clamped keeps the moved selection inside the window.
            selection_ = Clamped(moved, width(), height());
            SelectionChanged();
            PlaceToolbar();
            break;
        }
        case TDrag::Drawing:
            editing_ = true;  // from now on the selection stays where it is
            DrawStep(at, true);
            break;
        case TDrag::None:
            break;
    }
}

void TFormScreenCapture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // drag_ is cleared before the switch, so each path, including the early return, leaves no drag
    // running.
    const TDrag drag = drag_;
    drag_ = TDrag::None;
    switch (drag) {
        case TDrag::Making:
        case TDrag::Resizing:
            selection_ = Normalised(selection_);
            // A side of 0 after normalising means the press was only a click.
            if (selection_.width == 0 || selection_.height == 0) {
                selection_ = {};  // a click makes no selection
                SelectionChanged();
                return;
            }
            selected_ = true;
            setCursor(Qt::ArrowCursor);
            SelectionChanged();
            PlaceToolbar();
            break;
        case TDrag::Drawing:
            // A click places a text box: text needs no drag.
            if (toolbar_->Tool() == TTool::Text) editing_ = true;
            // A drawing press released without movement (other than with the text tool) leaves
            // editing_ false, so nothing is drawn or pushed.
            if (editing_) DrawStep(event->pos(), false);
            break;
        default:
            break;
    }
}

void TFormScreenCapture::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && selected_) Finish();
}

// Each arrow key moves the selection by one pixel, clamped to the window, and the toolbar follows
// it.
void TFormScreenCapture::MoveSelectionBy(int dx, int dy) {
    TRect moved = selection_;
    moved.left += dx;
    moved.top += dy;
    selection_ = Clamped(moved, width(), height());
    SelectionChanged();
    PlaceToolbar();
}

void TFormScreenCapture::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Keys typed into the text box are not taken as moves.
    if (memo_->hasFocus()) return;
    // Arrow keys move the selection only before anything has been drawn on it.
    if (selected_ && !editing_) {
        switch (event->key()) {
            case Qt::Key_Left:
                MoveSelectionBy(-1, 0);
                return;
            case Qt::Key_Right:
                MoveSelectionBy(1, 0);
                return;
            case Qt::Key_Up:
                MoveSelectionBy(0, -1);
                return;
            case Qt::Key_Down:
                MoveSelectionBy(0, 1);
                return;
            default:
                break;
        }
    }
}

void TFormScreenCapture::keyReleaseEvent(QKeyEvent* event) {
    // Acts on release, and only with Control alone held, so Ctrl+Shift+Z does nothing.
    if (event->key() == Qt::Key_Z && event->modifiers() == Qt::ControlModifier) Undo();
}
