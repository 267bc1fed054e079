#include "shell/TChromiumDevTools.h"

#include "shell/TChromium.h"

TChromiumDevTools::TChromiumDevTools(TChromium* inspected, QWidget* parent)
    : QWebEngineView(parent), inspected_(inspected->Page()) {
    // The tools live in the inspected page's profile, so they see its storage and cookies.
    setPage(new QWebEnginePage(inspected_->profile(), this));
    inspected_->setDevToolsPage(page());
}

TChromiumDevTools::~TChromiumDevTools() {
    if (inspected_) inspected_->setDevToolsPage(nullptr);
}
