/*
 * Stacks a tab's engine views in a QStackedLayout inside the top pane of a vertical splitter.
 * Panes docked later become the lower sections of that splitter.
 */
#include "shell/TTabSheet.h"

#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariant>

TTabSheet::TTabSheet(int tag, QWidget* parent)
    : QWidget(parent), Tag(tag), splitter_(new QSplitter(Qt::Vertical, this)) {
    // The page that owns an engine's widget is found by walking up to this property.
    setProperty("TabPage", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitter_);
    splitter_->setHandleWidth(4);
    splitter_->setChildrenCollapsible(false);
    auto* views = new QWidget(splitter_);
    layout_ = new QStackedLayout(views);
    layout_->setContentsMargins(0, 0, 0, 0);
    splitter_->addWidget(views);
}

void TTabSheet::AddView(QWidget* view) {
    // Adding the same view twice does nothing, so ShowView can call this for any view.
    if (layout_->indexOf(view) < 0) layout_->addWidget(view);
}

void TTabSheet::ShowView(QWidget* view) {
    AddView(view);
    layout_->setCurrentWidget(view);
    view->show();
}

void TTabSheet::DockBelow(QWidget* pane) {
    splitter_->addWidget(pane);
    // An 800-pixel sheet gets sizes {556, 240}; below 480 pixels the sizes are computed as for
    // 480.
    const int total = std::max(height(), kDevToolsHeight * 2);
    splitter_->setSizes({total - kDevToolsHeight - splitter_->handleWidth(), kDevToolsHeight});
    pane->show();
}

int TTabSheet::DockedHeight() const {
    // This is the second section's height, or 0 while nothing is docked.
    return splitter_->count() > 1 ? splitter_->sizes().at(1) : 0;
}
