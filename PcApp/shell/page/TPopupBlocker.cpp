/*
 * Keeps one bar, over one sheet at a time, for a window a page was refused, and answers whether a
 * page's site may open windows. The store of allowed sites is fetched through sites_ on each use;
 * the bar's buttons act on popup_ and site_ as the latest Blocked call left them.
 */
#include "shell/page/TPopupBlocker.h"

#include <QPushButton>
#include <QToolButton>

#include "common/AddressRule.h"
#include "common/UrlUtils.h"
#include "shell/page/TPageBar.h"
#include "store/TPopupSites.h"

TPopupBlocker::TPopupBlocker(std::function<TPopupSites*()> sites, THooks hooks)
    : sites_(sites), hooks_(std::move(hooks)) {}

bool TPopupBlocker::Allows(const std::string& pageUrl) const {
    // With no filter hook or the filter off any page may; otherwise only a non-empty registrable
    // domain already in the store.
    if (!hooks_.filterOn || !hooks_.filterOn()) return true;
    const std::string site = RegistrableDomain(pageUrl);
    TPopupSites* sites = sites_();
    return sites && !site.empty() && sites->Allowed(site);
}

QFrame* TPopupBlocker::Bar() const {
    return bar_ && bar_->isVisible() ? bar_.data() : nullptr;
}

void TPopupBlocker::Blocked(QWidget* sheet, const std::string& pageUrl,
                            const std::string& popupUrl) {
    // The page names the address: it opens only if any address from outside would.
    const std::string popup = OpenableAddress(popupUrl, TAddressSource::Page);
    if (!sheet || popup.empty()) return;
    // One bar per page: the latest refused window is the one offered.
    if (bar_ && bar_->parentWidget() == sheet) {
        popup_ = popup;
        return;
    }
    // A bar over another sheet is closed first.
    Close();
    site_ = RegistrableDomain(pageUrl);
    popup_ = popup;
    bar_ = new TPageBar(sheet, QStringLiteral("PanelPopupBlocked"),
                        QStringLiteral("已阻止此网页自行打开的弹出窗口。"), "ButtonClosePopupBar");
    QPushButton* open = bar_->AddButton(QStringLiteral("打开"), "ButtonOpenPopup");
    open->setToolTip(QString::fromStdString(popup));
    connect(open, &QPushButton::clicked, this, [this] {
        const std::string url = popup_;
        Close();
        if (hooks_.open) hooks_.open(url);
    });
    // Without a site or a store there is nothing to remember, so only 打开 is offered.
    if (!site_.empty() && sites_()) {
        QPushButton* always = bar_->AddButton(QStringLiteral("始终允许此网站"), "ButtonAllowPopups");
        connect(always, &QPushButton::clicked, this, [this] {
            // The sheet is read before Close clears bar_; then the site is stored, the sheet's
            // view told, and the window opened, in that order.
            QWidget* page = bar_ ? bar_->parentWidget() : nullptr;
            const std::string url = popup_;
            if (TPopupSites* sites = sites_()) sites->Allow(site_);
            Close();
            if (hooks_.allowed) hooks_.allowed(page);
            if (hooks_.open) hooks_.open(url);
        });
    }
    connect(bar_->CloseButton(), &QToolButton::clicked, this, [this] { Close(); });
    bar_->Place();
}

void TPopupBlocker::Navigating(QWidget* sheet) {
    if (bar_ && bar_->parentWidget() == sheet) Close();
}

void TPopupBlocker::Close() {
    if (bar_) bar_->Close();
    bar_ = nullptr;
}
