#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <functional>
#include <memory>

#include "tools/CaptureGeometry.h"
#include "tools/TUndoStack.h"
#include "tools/ui/CaptureDrawing.h"

class QLabel;
class QPlainTextEdit;
class TCaptureToolbar;

// "截图": the frozen screen, a selection dragged out, moved and resized with its handles,
// annotated (rectangle, ellipse, line, arrow, pen, text) with undo, then copied to the
// clipboard or saved to a file. The window is a thin layer over CaptureGeometry, the undo
// stack and CaptureDrawing.
class TFormScreenCapture : public QDialog {
public:
    // Undo entries are whole pictures of the screen: at most this many are kept.
    static constexpr size_t kMaxUndoEntries = 24;

    // Over a frozen picture of the screen (its logical size).
    TFormScreenCapture(const QImage& frozen, QWidget* parent);
    ~TFormScreenCapture() override;

    // The screen the widget is on, as it is now, at its logical size.
    static QImage GrabScreen(QWidget* on);

    TCaptureToolbar* Toolbar() const { return toolbar_; }
    QPlainTextEdit* Memo() const { return memo_; }
    const CaptureGeometry::TRect& Selection() const { return selection_; }
    bool EditingStarted() const { return editing_; }
    size_t UndoDepth() const { return undo_.Size(); }
    const QImage& Picture() const { return image_; }
    // The selection's part of the picture (what finishing copies).
    QImage Result() const;

    void Undo();
    void Finish();
    void SaveToFile();
    // Where a capture is saved (a file dialog; tests answer themselves).
    std::function<QString()> AskSavePath;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    enum class TDrag { None, Making, Resizing, Moving, Drawing };

    void SelectionChanged();
    void PlaceToolbar();
    void DrawStep(const QPoint& at, bool moving);
    void PlaceMemo(const QPoint& at);
    void FitMemo();
    // Draws the text box's text onto the picture; false when it was empty.
    bool CommitMemo();
    void MoveSelectionBy(int dx, int dy);

    QImage image_;
    TUndoStack<QImage> undo_;
    TCaptureToolbar* toolbar_;
    QPlainTextEdit* memo_;
    QLabel* sizeLabel_;

    CaptureGeometry::TRect selection_;
    bool selected_ = false;
    bool editing_ = false;
    TDrag drag_ = TDrag::None;
    int handle_ = 0;
    QPoint pressPoint_;
    CaptureGeometry::TRect pressSelection_;
    QPoint handleOffset_;
    QPoint p0_;         // the drawing's origin, in picture coordinates
    QPoint lastPoint_;  // the pen's last point
    QElapsedTimer lastPress_;
};
