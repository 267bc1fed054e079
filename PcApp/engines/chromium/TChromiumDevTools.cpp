/*
 * Shows Chromium's DevTools in a margin-free layout holding one foreign view; the engine opens
 * them asynchronously, and deleting the widget closes their target.
 */
#include "engines/chromium/TChromiumDevTools.h"

#include <QVBoxLayout>

#include "engines/chromium/TCdpConnection.h"
#include "engines/chromium/TChromium.h"
#include "engines/chromium/TChromiumEngine.h"
#include "engines/chromium/TChromiumProcess.h"
#include "engines/embed/TForeignView.h"

TChromiumDevTools::TChromiumDevTools(TChromiumEngine& engine, TChromium& inspected, QWidget* parent)
    : QWidget(parent), engine_(engine), view_(new TForeignView(this)) {
    setObjectName(QStringLiteral("ChromiumDevTools"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The engine's reply may come after this widget is deleted; the QPointer is null then.
    QPointer<TChromiumDevTools> self = this;
    engine_.RequestDevTools(inspected, [self](const std::string& targetId, unsigned long window) {
        if (!self) return;
        self->targetId_ = targetId;
        self->view_->Embed(window, [] {});
    });
}

TChromiumDevTools::~TChromiumDevTools() {
    // Empty until the engine's reply came, so nothing was opened yet.
    if (!targetId_.empty() && engine_.Process().Cdp())
        engine_.Process().Cdp()->Call("Target.closeTarget", {{"targetId", targetId_}});
}
