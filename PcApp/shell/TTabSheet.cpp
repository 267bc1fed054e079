#include "shell/TTabSheet.h"

#include <QVariant>

TTabSheet::TTabSheet(int tag, QWidget* parent)
    : QWidget(parent), Tag(tag), layout_(new QStackedLayout(this)) {
    // The page that owns an engine's widget is found by walking up to this property.
    setProperty("TabPage", true);
    layout_->setContentsMargins(0, 0, 0, 0);
}

void TTabSheet::AddView(QWidget* view) {
    if (layout_->indexOf(view) < 0) layout_->addWidget(view);
}

void TTabSheet::ShowView(QWidget* view) {
    AddView(view);
    layout_->setCurrentWidget(view);
    view->show();
}
