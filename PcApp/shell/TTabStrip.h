#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

// What the tab strip shows and what its mouse actions ask for.
class QPainter;

class TTabStripModel {
public:
    virtual ~TTabStripModel() = default;
    virtual int PageCount() const = 0;  // visible tabs are pages 1 .. count - 2
    virtual int ActivePageIndex() const = 0;
    virtual QString PageCaption(int page) const = 0;
    virtual QPixmap PageIcon(int page) const = 0;  // a null pixmap: none
    virtual int CurrentTabWidth() const = 0;
    virtual void ActivatePage(int page) = 0;
    virtual void RequestCloseTab(int page) = 0;
    virtual void MoveActivePage(int to) = 0;
    // The active tab was dragged off the strip and let go at this point of the screen.
    virtual void DetachActivePage(const QPoint& globalPos) = 0;
};

// The owner-drawn tab row: icon, caption cut at the end, close button with hover image;
// a double click on a tab, a middle click and the close button close; dragging the active tab
// reorders, and dragging it off the strip takes it to another window.
class TTabStrip : public QWidget {
public:
    explicit TTabStrip(QWidget* parent);
    void SetModel(TTabStripModel* model) { model_ = model; }

    // The close button of a visible tab (page index), in strip coordinates.
    QRect CloseRect(int page) const;
    QRect TabRect(int page) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int PageAt(const QPoint& point) const;
    // One tab in the place given (its own, or under the pointer while it is dragged).
    void PaintTab(QPainter& g, int page, const QRect& tab, bool active);

    TTabStripModel* model_ = nullptr;
    QPoint lastCursor_{-1, -1};
    QPoint pressPoint_;
    bool pressed_ = false;
    bool pressOnClose_ = false;  // the last press was on a close button shown then
    bool dragging_ = false;
    QElapsedTimer lastPress_;
    int lastPressPage_ = -1;
};
