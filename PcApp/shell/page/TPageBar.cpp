/*
 * A bar that sits at the top of its parent sheet and pushes the sheet's contents down by its own
 * height through the sheet's contents margins. Place installs an event filter so the bar keeps the
 * sheet's width. GiveRoomBack, called from Close and from the destructor, removes the filter and
 * sets the margins back to zero.
 */
#include "shell/page/TPageBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TPageBar::TPageBar(QWidget* sheet, const QString& name, const QString& text,
                   const char* closeName)
    : QFrame(sheet), row_(new QHBoxLayout(this)), close_(new QToolButton(this)) {
    setObjectName(name);
    setStyleSheet(QStringLiteral("#%1 { background: #fff8e1; border-bottom: 1px solid #ffe082; }")
                      .arg(name));
    row_->setContentsMargins(10, 4, 6, 4);
    auto* label = new QLabel(text, this);
    // Plain text, so text from the page shows as it is and never as markup.
    label->setTextFormat(Qt::PlainText);
    row_->addWidget(label, 1);
    close_->setObjectName(QString::fromLatin1(closeName));
    close_->setText(QStringLiteral("×"));
    close_->setAutoRaise(true);
    row_->addWidget(close_);
}

TPageBar::~TPageBar() {
    GiveRoomBack();
}

QPushButton* TPageBar::AddButton(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    // Inserted before the last item, the close button, so "×" stays at the right end. Example:
    // label and "×" give a count of 2, so a first button goes in at 1, and a second at 2.
    row_->insertWidget(row_->count() - 1, button);
    return button;
}

void TPageBar::Place() {
    QWidget* sheet = parentWidget();
    sheet->installEventFilter(this);
    // Above the page, not over its top.
    const int height = sizeHint().height();
    sheet->setContentsMargins(0, height, 0, 0);
    setGeometry(0, 0, sheet->width(), height);
    show();
    raise();
}

void TPageBar::Close() {
    GiveRoomBack();
    hide();
    // deleteLater, because Close may run from the bar's own button's click.
    deleteLater();
}

void TPageBar::GiveRoomBack() {
    if (QWidget* sheet = parentWidget()) {
        sheet->removeEventFilter(this);
        sheet->setContentsMargins(0, 0, 0, 0);
    }
}

bool TPageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), height());
    return false;
}
