#include "shell/page/TSwitchSuggestion.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "common/UrlUtils.h"
#include "shell/TBrowserTab.h"
#include "shell/TFormMain.h"
#include "shell/TTabSheet.h"
#include "shell/page/EngineHints.h"

TSwitchSuggestion::TSwitchSuggestion(TFormMain& main) : QObject(nullptr), main_(main) {}

QFrame* TSwitchSuggestion::Bar() const {
    return bar_ && bar_->isVisible() ? bar_.data() : nullptr;
}

void TSwitchSuggestion::PageLoaded(TBrowserTab* record) {
    if (!record || record->Kernel != TBrowserTab::kChromium || !record->Browser) return;
    const std::string url = record->Browser->Url();
    const std::string site = RegistrableDomain(url);
    if (bar_ && bar_->parentWidget() == record->Sheet) Close();
    if (site.empty() || dismissed_.count(site) || main_.IsStartPage(url)) return;
    const QPointer<TTabSheet> sheet = record->Sheet;
    TEngineView* view = record->Browser.get();
    view->Output().Html([this, sheet, view, url](const std::string& html) {
        if (main_.TabShowing(sheet, view, url) && EngineHints::NeedsCompatibility(html))
            Show(sheet, url);
    });
}

void TSwitchSuggestion::Show(TTabSheet* sheet, const std::string& url) {
    delete bar_;
    site_ = RegistrableDomain(url);
    bar_ = new QFrame(sheet);
    bar_->setObjectName(QStringLiteral("PanelSwitchSuggestion"));
    bar_->setStyleSheet(QStringLiteral(
        "#PanelSwitchSuggestion { background: #fff8e1; border-bottom: 1px solid #ffe082; }"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(10, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("这个网页可能需要兼容模式才能正常显示。"), bar_), 1);
    auto* once = new QPushButton(QStringLiteral("切换到兼容模式"), bar_);
    once->setObjectName(QStringLiteral("ButtonSwitchOnce"));
    auto* always = new QPushButton(QStringLiteral("总是使用兼容模式打开此网站"), bar_);
    always->setObjectName(QStringLiteral("ButtonSwitchAlways"));
    auto* close = new QToolButton(bar_);
    close->setObjectName(QStringLiteral("ButtonCloseSuggestion"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    row->addWidget(once);
    row->addWidget(always);
    row->addWidget(close);
    connect(once, &QPushButton::clicked, this, [this] { Switch(false); });
    connect(always, &QPushButton::clicked, this, [this] { Switch(true); });
    connect(close, &QToolButton::clicked, this, [this] {
        dismissed_.insert(site_);
        Close();
    });
    sheet->installEventFilter(this);
    // Above the page, not over its top.
    const int height = bar_->sizeHint().height();
    sheet->setContentsMargins(0, height, 0, 0);
    bar_->setGeometry(0, 0, sheet->width(), height);
    bar_->show();
    bar_->raise();
}

bool TSwitchSuggestion::eventFilter(QObject* watched, QEvent* event) {
    if (bar_ && watched == bar_->parentWidget() && event->type() == QEvent::Resize)
        bar_->setGeometry(0, 0, bar_->parentWidget()->width(), bar_->height());
    return false;
}

void TSwitchSuggestion::Close() {
    if (!bar_) return;
    if (QWidget* sheet = bar_->parentWidget()) {
        sheet->removeEventFilter(this);
        sheet->setContentsMargins(0, 0, 0, 0);
    }
    bar_->deleteLater();
    bar_ = nullptr;
}

void TSwitchSuggestion::Switch(bool always) {
    QWidget* sheet = bar_ ? bar_->parentWidget() : nullptr;
    Close();
    TBrowserTab* record = main_.CurrentTab();
    if (!record || record->Sheet != sheet) return;
    main_.SwitchEngine(always);
}
