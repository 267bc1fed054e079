/*
 * Offers, on a bar over a Chromium tab, to show the page in the compatibility engine when its HTML
 * looks like it needs it. The HTML is asked for after each load; the bar is built only if the same
 * tab still shows that address, and its close button puts the site in dismissed_ so it is not
 * offered again.
 */
#include "shell/page/TSwitchSuggestion.h"

#include <QPushButton>
#include <QToolButton>

#include "common/UrlUtils.h"
#include "shell/TBrowserTab.h"
#include "shell/TTabSheet.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "shell/page/EngineHints.h"
#include "shell/page/TPageBar.h"

TSwitchSuggestion::TSwitchSuggestion(TWindowCommands& window, TTabsModel& tabs)
    : window_(window), tabs_(tabs) {}

QFrame* TSwitchSuggestion::Bar() const {
    return bar_ && bar_->isVisible() ? bar_.data() : nullptr;
}

void TSwitchSuggestion::PageLoaded(TBrowserTab* record) {
    if (!record || record->Kernel != TBrowserTab::kChromium || !record->Browser) return;
    const std::string url = record->Browser->Url();
    const std::string site = RegistrableDomain(url);
    // A load in the sheet first removes that sheet's bar, before any check, so a bar never stays
    // over a newer page.
    if (bar_ && bar_->parentWidget() == record->Sheet) Close();
    if (site.empty() || dismissed_.count(site) || window_.IsStartPage(url)) return;
    const QPointer<TTabSheet> sheet = record->Sheet;
    TEngineView* view = record->Browser.get();
    view->Output().Html([this, sheet, view, url](const std::string& html) {
        if (tabs_.TabShowing(sheet, view, url) && EngineHints::NeedsCompatibility(html))
            Show(sheet, url);
    });
}

void TSwitchSuggestion::Show(TTabSheet* sheet, const std::string& url) {
    // Any earlier bar is deleted before a new one is made, so one bar exists at a time.
    delete bar_;
    site_ = RegistrableDomain(url);
    bar_ = new TPageBar(sheet, QStringLiteral("PanelSwitchSuggestion"),
                        QStringLiteral("这个网页可能需要兼容模式才能正常显示。"),
                        "ButtonCloseSuggestion");
    QPushButton* once = bar_->AddButton(QStringLiteral("切换到兼容模式"), "ButtonSwitchOnce");
    QPushButton* always =
        bar_->AddButton(QStringLiteral("总是使用兼容模式打开此网站"), "ButtonSwitchAlways");
    connect(once, &QPushButton::clicked, this, [this] { Switch(false); });
    connect(always, &QPushButton::clicked, this, [this] { Switch(true); });
    connect(bar_->CloseButton(), &QToolButton::clicked, this, [this] {
        dismissed_.insert(site_);
        Close();
    });
    bar_->Place();
}

void TSwitchSuggestion::Close() {
    if (bar_) bar_->Close();
    bar_ = nullptr;
}

void TSwitchSuggestion::Switch(bool always) {
    QWidget* sheet = bar_ ? bar_->parentWidget() : nullptr;
    Close();
    TBrowserTab* record = tabs_.CurrentTab();
    // The switch applies only while the current tab is the one the bar stood over; always is true
    // only from the 总是使用兼容模式打开此网站 button.
    if (!record || record->Sheet != sheet) return;
    window_.SwitchEngine(always);
}
