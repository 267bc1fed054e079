#include "TScriptedEngine.h"

#include <QTimer>

namespace {
uint32_t nextId = 1;
}

TScriptedEngine::TScriptedEngine(TKind kind, QWidget* parent,
                                 const std::map<std::string, std::string>* titles)
    : kind_(kind),
      widget_(new QLabel(parent)),
      titles_(titles),
      id_(kind == TKind::Chromium ? nextId++ : 0) {}

TScriptedEngine::~TScriptedEngine() {
    *alive_ = false;
    delete widget_.data();
}

void TScriptedEngine::Load(const std::string& url) {
    loads.push_back(url);
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, [this, alive, url] {
        if (alive.expired()) return;
        url_ = url;
        auto it = titles_->find(url);
        title_ = it != titles_->end() ? it->second : url;
        if (widget_) widget_->setText(QString::fromStdString(url));
        if (OnLoadingStateChange) OnLoadingStateChange(true);
        if (alive.expired()) return;
        if (OnAddressChange) OnAddressChange(url);
        if (alive.expired()) return;
        if (OnTitleChange) OnTitleChange(title_);
        if (alive.expired()) return;
        if (OnDocumentComplete) OnDocumentComplete(url);
        if (alive.expired()) return;
        if (OnLoadingStateChange) OnLoadingStateChange(false);
    });
}

void TScriptedEngine::GoBack() {
    if (loads.size() >= 2) Load(loads[loads.size() - 2]);
}

TEngineView* TScriptedEngineFactory::CreateChromiumView(QWidget* parent) {
    ++chromiumViews;
    return new TScriptedEngine(TEngineView::TKind::Chromium, parent, &titles);
}

TEngineView* TScriptedEngineFactory::CreateIeView(QWidget* parent) {
    ++ieViews;
    return new TScriptedEngine(TEngineView::TKind::Ie, parent, &titles);
}
