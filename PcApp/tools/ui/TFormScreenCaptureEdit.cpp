// The capture window's editing: drawing steps, the text box, undo, finishing and saving.
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPlainTextEdit>

#include "common/ui/MessageBox.h"
#include "tools/ui/TCaptureToolbar.h"
#include "tools/ui/TFormScreenCapture.h"

using namespace CaptureGeometry;
using CaptureDrawing::TTool;

namespace {}  // namespace

// Called with moving true for each drag step and false on release. Rubber-band tools first restore
// the picture from undo_.Top(), so only the last shape of a drag remains. The release then pushes
// the result as one undo entry.
void TFormScreenCapture::DrawStep(const QPoint& at, bool moving) {
    const TTool tool = toolbar_->Tool();
    const int wide = toolbar_->Wide();
    const QColor colour = toolbar_->Colour();
    if (!Contains(selection_, {at.x(), at.y()})) {
        // Outside the selection nothing is drawn, and a release there keeps nothing of it.
        if (!moving) image_ = undo_.Top();
        update();
        return;
    }
    // Everything is drawn inside the selection only.
    const QRect clip = CaptureDrawing::ToQRect(selection_);
    switch (tool) {
        case TTool::Rectangle:
        case TTool::Ellipse:
        case TTool::Line:
            image_ = undo_.Top();  // the last rubber band goes
            CaptureDrawing::DrawShape(image_, clip, tool, p0_, at, colour,
                                      CaptureDrawing::ShapeWidth(wide));
            break;
        case TTool::Arrow:
            // An arrow is drawn only while moving; on release, the last arrow drawn stays in
            // image_ and is pushed below.
            if (moving) {
                image_ = undo_.Top();
                CaptureDrawing::DrawArrow(image_, clip, p0_, at, colour,
                                          CaptureDrawing::ArrowWidth(wide));
            }
            break;
        case TTool::Pen:
            // Pen segments are drawn straight onto image_ and build up from lastPoint_, which the
            // press set to the press point.
            if (moving) {
                CaptureDrawing::DrawPenStroke(image_, clip, lastPoint_, at, colour,
                                              CaptureDrawing::ShapeWidth(wide));
                lastPoint_ = at;
            }
            break;
        case TTool::Text:
            // On release, any earlier text is drawn in first, then a new empty box opens at the
            // press point.
            if (!moving) {
                CommitMemo();
                PlaceMemo(p0_);
            }
            break;
        case TTool::None:
            break;
    }
    if (!moving) undo_.Push(image_);
    update();
}

void TFormScreenCapture::PlaceMemo(const QPoint& at) {
    memo_->clear();
    // The box starts at 50×20 and takes focus, so typing goes into it; FitMemo then sizes it.
    memo_->setGeometry(at.x(), at.y(), 50, 20);
    memo_->show();
    memo_->setFocus();
    FitMemo();
}

void TFormScreenCapture::FitMemo() {
    if (!memo_->isVisible()) return;
    const QFontMetrics metrics(memo_->font());
    // The bounding box of one full-width character gives the padding unit.
    const QRect unit = metrics.boundingRect(QStringLiteral("啊"));
    int widest = 0;
    int lines = 0;
    for (const QString& line : memo_->toPlainText().split('\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
        ++lines;
    }
    // Two lines of text give a height of 2 line heights plus 2 unit heights; the width is the
    // widest line plus 2 unit widths.
    int w = widest + 2 * unit.width();
    int h = lines * metrics.height() + 2 * unit.height();
    // The box never reaches past the selection.
    w = std::min(w, selection_.left + selection_.width - memo_->x());
    h = std::min(h, selection_.top + selection_.height - memo_->y());
    // Near the selection's edge the limits above can fall below zero, so the box keeps at least
    // 10×10.
    memo_->resize(std::max(w, 10), std::max(h, 10));
}

bool TFormScreenCapture::CommitMemo() {
    const QString text = memo_->toPlainText();
    // A hidden or empty box draws nothing and adds no undo entry.
    if (!memo_->isVisible() || text.isEmpty()) return false;
    // The text is drawn starting 2 pixels in from the box's top-left corner.
    CaptureDrawing::DrawText(image_, memo_->geometry().adjusted(2, 2, 0, 0), text, memo_->font(),
                             toolbar_->Colour());
    memo_->clear();
    // Text that was drawn can be undone like any shape.
    undo_.Push(image_);
    update();
    return true;
}

void TFormScreenCapture::Undo() {
    // With nothing to undo, the picture and the text box stay as they are.
    if (!undo_.Undo()) return;
    // Text still in the box is dropped, not drawn.
    memo_->clear();
    memo_->hide();
    image_ = undo_.Top();
    update();
}

void TFormScreenCapture::Finish() {
    if (!selected_) return;
    // Text still being typed belongs to the picture the user finishes.
    CommitMemo();
    // The clipboard gets only the selection's part of the picture.
    QApplication::clipboard()->setImage(Result());
    accept();
}

void TFormScreenCapture::SaveToFile() {
    if (!selected_) return;
    CommitMemo();
    QString path = AskSavePath ? AskSavePath() : QString();
    // An empty path means the user cancelled, and the window stays open.
    if (path.isEmpty()) return;
    const QString lower = path.toLower();
    const bool jpeg = lower.endsWith(".jpg") || lower.endsWith(".jpeg");
    // "shot" becomes "shot.png", while "a.JPEG" is kept and saved as JPEG at quality 90; PNG uses
    // the library's default quality.
    if (!jpeg && !lower.endsWith(".png")) path += ".png";
    if (!Result().save(path, jpeg ? "JPG" : "PNG", jpeg ? 90 : -1)) {
        ShowMessageBox(QStringLiteral("保存失败！"), 0x30);
        return;
    }
    accept();
}
