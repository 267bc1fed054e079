#include "shell/TAddressSuggestions.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>

#include "store/THistory.h"

TAddressSuggestions::TAddressSuggestions(QWidget* window)
    : QObject(window), window_(window), list_(new QListWidget(window)) {
    list_->setObjectName(QStringLiteral("bsSkinListBoxHistory"));
    list_->setSortingEnabled(true);
    list_->setMouseTracking(true);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->hide();
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Hide();
        if (item && OnChosen) OnChosen(item->text().toStdString());
    });
    // Presses anywhere in the program, the engines' views included, pass through here.
    qApp->installEventFilter(this);
}

TAddressSuggestions::~TAddressSuggestions() {
    qApp->removeEventFilter(this);
}

void TAddressSuggestions::Show(const std::vector<THistoryInfo>& entries, QWidget* anchor) {
    list_->clear();
    for (const THistoryInfo& entry : entries) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.SiteUrl), list_);
        item->setToolTip(QString::fromStdString(entry.SiteName));
    }
    const QPoint under = anchor->mapTo(window_, QPoint(2, anchor->height()));
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : 18;
    list_->setGeometry(under.x(), under.y(), anchor->width(),
                       (rowHeight + 1) * list_->count() + 2 * list_->frameWidth());
    list_->raise();
    list_->show();
}

void TAddressSuggestions::Hide() {
    list_->hide();
}

bool TAddressSuggestions::IsVisible() const {
    return list_->isVisible();
}

std::string TAddressSuggestions::Step(bool down) {
    const int count = list_->count();
    if (!list_->isVisible() || count == 0) return {};
    const int row = list_->currentRow();
    if (down) {
        list_->setCurrentRow(row < 0 || row >= count - 1 ? 0 : row + 1);
    } else {
        list_->setCurrentRow(row <= 0 ? count - 1 : row - 1);
    }
    return list_->currentItem()->text().toStdString();
}

bool TAddressSuggestions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
        if (QListWidgetItem* item = list_->itemAt(static_cast<QMouseEvent*>(event)->pos()))
            list_->setCurrentItem(item);
    } else if (event->type() == QEvent::MouseButtonPress && list_->isVisible() &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget != list_ && !list_->isAncestorOf(widget)) Hide();
    }
    return false;
}
