// A window's tabs: the records and pages, opening, the front tab, moving and closing in two
// timed steps. The engines behind the tabs (views, switch, sleep) are in TTabsModelEngines.cpp.
#include "shell/TTabsModel.h"

#include <QStackedWidget>
#include <algorithm>

#include "common/Messages.h"
#include "common/OwnPages.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "shell/TBrowserServices.h"
#include "shell/TShellImages.h"
#include "shell/TTabSheet.h"
#include "shell/page/TDevToolsPane.h"
#include "store/THistory.h"

TTabsModel::TTabsModel(TBrowserServices& services, QStackedWidget& host)
    : services_(services), host_(host), ownPagesUrl_(OwnPageAddress("")) {
    // HandleMessage runs later, from the message loop, once self_ posts into this inbox, so a
    // close asked by PostCloseTab never runs inside the strip's own mouse handler.
    inbox_ = std::make_unique<TMessageInbox>([this](TMessage& m) { HandleMessage(m); });
    self_ = std::make_unique<TQtMessageTarget>(inbox_.get());
    // Page 0 parks engines; page 1 is the first spare page, shown as "新页面" until used.
    for (int i = 0; i < 2; ++i) {
        // Both starting sheets carry tag 1, the same number tabCounter_ starts at. The parking
        // record below is kept under id 1, and so is the first tab later added on page 1; TabById
        // searches from the newest record, so it then finds that tab before the parking record.
        auto* sheet = new TTabSheet(1, &host_);
        host_.addWidget(sheet);
        pages_.push_back(sheet);
        slots_.emplace_back();
    }
    pages_[1]->Caption = QStringLiteral("新页面");
    auto parking = std::make_unique<TBrowserTab>();
    parking->Sheet = pages_[0];
    tabMap_.emplace_back(1, std::move(parking));

    // Closing runs as Step1, then Step2 200 ms later, then Step3 100 ms after that; single-shot
    // timers keep each step to one run per start.
    timerCloseTab1_.setSingleShot(true);
    timerCloseTab1_.setInterval(200);
    timerCloseTab2_.setSingleShot(true);
    timerCloseTab2_.setInterval(100);
    QObject::connect(&timerCloseTab1_, &QTimer::timeout, [this] { CloseTabStep2(); });
    QObject::connect(&timerCloseTab2_, &QTimer::timeout, [this] { CloseTabStep3(); });
}

TTabsModel::~TTabsModel() {
    // closing_ is set before the records go, so the events their views send while being destroyed
    // are dropped and no observer is told.
    Clear();
}

void TTabsModel::HandleMessage(TMessage& message) {
    if (message.id == WM_CLOSE_TAB) CloseTabStep1(static_cast<int>(message.param));
}

void TTabsModel::BeginClosing() {
    closing_ = true;
    timerCloseTab1_.stop();
    timerCloseTab2_.stop();
}

void TTabsModel::Clear() {
    BeginClosing();
    tabMap_.clear();
}

TTabSheet* TTabsModel::Page(int index) const {
    // Any index outside 0 .. PageCount() - 1 gives nullptr, so the callers below can pass indexes
    // without checking them first.
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int TTabsModel::PageIndexOf(const TTabSheet* sheet) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == sheet) return static_cast<int>(i);
    return -1;
}

QString TTabsModel::PageCaption(int page) const {
    const TTabSheet* sheet = Page(page);
    return sheet ? sheet->Caption : QString();
}

QPixmap TTabsModel::PageIcon(int page) const {
    const TTabSheet* sheet = Page(page);
    // A page whose tag has no record (the parking page or a spare page before use) gets no icon.
    const TBrowserTab* record = sheet ? TabById(sheet->Tag) : nullptr;
    if (!record) return {};
    // The checks go in order: loading spinner, options image, the site's icon file scaled to
    // 16x16, then the default icon when the file is missing or unreadable.
    if (!record->Loaded) return TShellImages::Loading();
    if (record->Kernel == TBrowserTab::kOptions) return TShellImages::Options();
    if (!record->FavIconFile.empty()) {
        const QPixmap icon(QString::fromStdString(record->FavIconFile));
        if (!icon.isNull())
            return icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return TShellImages::FavIcon();
}

TBrowserTab* TTabsModel::TabById(int id) const {
    // From the newest record back, so a tag shared with the parking record resolves to the later
    // tab first.
    for (auto it = tabMap_.rbegin(); it != tabMap_.rend(); ++it)
        if (it->first == id) return it->second.get();
    return nullptr;
}

TBrowserTab* TTabsModel::CurrentTab() const {
    const TTabSheet* sheet = Page(activePage_);
    return sheet ? TabById(sheet->Tag) : nullptr;
}

TBrowserTab* TTabsModel::RecordOfView(const TEngineView* view) const {
    if (!view) return nullptr;
    for (const auto& entry : tabMap_) {
        const TBrowserTab* tab = entry.second.get();
        // A tab may hold both engines' views after a switch, so either one identifies it.
        if (tab->Browser.get() == view || tab->WebBrowser.get() == view) return entry.second.get();
    }
    return nullptr;
}

TBrowserTab* TTabsModel::TabShowing(const TTabSheet* sheet, const TEngineView* view,
                                    const std::string& url) const {
    TBrowserTab* record = sheet && !closing_ ? TabById(sheet->Tag) : nullptr;
    // The sheet check matters: before page 1 holds a tab, TabById(1) gives the parking record,
    // whose Sheet is page 0.
    return record && record->Sheet == sheet && record->Shown() == view && view->Url() == url
               ? record
               : nullptr;
}

bool TTabsModel::IsShownView(const TTabSheet* sheet, const TEngineView* view) const {
    const TBrowserTab* record = TabById(sheet->Tag);
    return record && record->Sheet == sheet && record->Shown() == view;
}

std::string TTabsModel::AddressOf(const TBrowserTab* record) const {
    if (!record) return {};
    // A sleeping or waiting tab has no view to ask, so its address to load counts first.
    if (!record->PendingUrl.empty()) return record->PendingUrl;
    if (record->Kernel == TBrowserTab::kIe)
        return record->WebBrowser ? record->WebBrowser->Url() : std::string();
    if (record->Kernel == TBrowserTab::kChromium)
        return record->Browser ? record->Browser->Url() : "about:blank";
    return {};
}

bool TTabsModel::IsPageOfTheWeb(const std::string& url) const {
    // A blank tab and the browser's own pages are no page to keep or to reopen.
    return !url.empty() && LowerAscii(url) != "about:blank" && !(IsStartPage && IsStartPage(url)) &&
           !StartsWith(url, ownPagesUrl_);
}

std::vector<std::string> TTabsModel::SessionTabs() const {
    std::vector<std::string> tabs;
    // Only visible pages 1 .. PageCount() - 2 count; the options tab and non-web addresses are
    // left out.
    for (int i = 1; i < PageCount() - 1; ++i) {
        const TTabSlot& slot = slots_[static_cast<size_t>(i)];
        if (!slot.IsOptions && IsPageOfTheWeb(slot.Url)) tabs.push_back(slot.Url);
    }
    return tabs;
}

void TTabsModel::SessionChanged() {
    // While the window goes, slot changes from page removal are not reported as session changes.
    if (!closing_) Tell([](TTabsObserver& o) { o.SessionChanged(); });
}

void TTabsModel::SetSlotUrl(const TTabSheet* sheet, const std::string& url) {
    const int index = PageIndexOf(sheet);
    if (index < 0) return;
    slots_[static_cast<size_t>(index)].Url = url;
    SessionChanged();
}

void TTabsModel::ActivatePage(int page) {
    // Any index Page() rejects, or the page already in front, changes nothing and tells no one.
    if (!Page(page) || page == activePage_) return;
    activePage_ = page;
    host_.setCurrentWidget(pages_[static_cast<size_t>(page)]);
    FrontChanged();
}

void TTabsModel::FrontChanged() {
    if (closing_) return;
    TBrowserTab* record = CurrentTab();
    // A tab that waits (restored, moved or asleep) gets its view only now that it is in front.
    if (record && !record->PendingUrl.empty()) WakeTab(record);
    Tell([](TTabsObserver& o) { o.Activated(); });
}

TBrowserTab* TTabsModel::Open(const std::string& url, int engine, bool activate) {
    if (closing_) return nullptr;
    // EngineFor gives 1 for the compatibility engine and 0 otherwise, so an unknown site opens in
    // Chromium.
    if (engine == 0) engine = EngineFor(url);
    // No choice is stored here: only the user's own switch says which engine a site wants.
    TBrowserTab* tab = AddTab(engine == 1 ? TEngineView::TKind::Ie : TEngineView::TKind::Chromium,
                              url, activate, true);
    tab->Shown()->Load(url);
    // Until the engine says where it is, the session keeps the address asked for.
    if (PageIndexOf(tab->Sheet) > 0) SetSlotUrl(tab->Sheet, url);
    return tab;
}

// Keeps the record under tabCounter_, which is the Tag of the spare sheet the record sits on, then
// makes a new spare sheet; the old spare thus becomes a visible tab.
TBrowserTab* TTabsModel::Keep(std::unique_ptr<TBrowserTab> record) {
    TBrowserTab* kept = record.get();
    tabMap_.emplace_back(tabCounter_, std::move(record));
    AddSpareSheet();
    return kept;
}

TBrowserTab* TTabsModel::AddTab(TEngineView::TKind kind, const std::string& caption, bool activate,
                                bool fallBack) {
    if (closing_) return nullptr;
    // New tabs always take the spare page, the last one, at index PageCount() - 1.
    TTabSheet* sheet = pages_.back();
    const int index = PageCount() - 1;
    // The compatibility view is tried first; a nullptr means it cannot be loaded here, and
    // Chromium is made instead.
    TEngineView* view = kind == TEngineView::TKind::Ie ? MakeView(sheet, kind) : nullptr;
    if (kind == TEngineView::TKind::Ie && !view) {
        if (!fallBack) return nullptr;
        kind = TEngineView::TKind::Chromium;  // no compatibility engine here: Chromium shows it
    }
    if (!view) view = MakeView(sheet, TEngineView::TKind::Chromium);
    sheet->Caption = QString::fromStdString(caption);
    // The slot is reset because the spare page may still hold nothing from a previous use, but
    // nothing else clears it.
    slots_[static_cast<size_t>(index)] = TTabSlot();

    auto record = std::make_unique<TBrowserTab>();
    record->Sheet = sheet;
    if (kind == TEngineView::TKind::Ie) {
        record->Kernel = TBrowserTab::kIe;
        record->WebBrowser.reset(view);
    } else {
        record->Kernel = TBrowserTab::kChromium;
        record->Browser.reset(view);
        // Only a Chromium view has a browser id to keep.
        record->BrowserId = view->BrowserId();
    }
    record->EngineWindow = view->Widget();
    sheet->ShowView(view->Widget());
    TBrowserTab* added = Keep(std::move(record));
    // The tab index is taken before Keep adds the next spare page, so it still points at this tab.
    if (activate) ActivatePage(index);
    return added;
}

TBrowserTab* TTabsModel::AddWaitingTab(const std::string& url) {
    if (closing_) return nullptr;
    TTabSheet* sheet = pages_.back();
    const int index = PageCount() - 1;
    THistory* history = services_.History();
    // The caption is the title history has for the address, else the address itself.
    const std::string title = history ? history->TitleOf(url) : std::string();
    sheet->Caption = QString::fromStdString(title.empty() ? url : title);
    slots_[static_cast<size_t>(index)] = TTabSlot();
    slots_[static_cast<size_t>(index)].Url = url;  // kept in the session, loaded or not
    SessionChanged();
    auto record = std::make_unique<TBrowserTab>();
    record->Sheet = sheet;
    // No view is made; the engine is only recorded and WakeTab builds it when the tab first comes
    // to front.
    record->Kernel = EngineFor(url) == 1 ? TBrowserTab::kIe : TBrowserTab::kChromium;
    record->PendingUrl = url;
    record->Loaded = 1;  // not loading: its icon is its site's, not the spinner
    record->FavIconFile = services_.Context().profile.userDataDir + FavIconFileName(url);
    return Keep(std::move(record));
}

TBrowserTab* TTabsModel::AddWidgetTab(const QString& caption, QWidget* content,
                                      const TTabSlot& slot) {
    if (closing_) return nullptr;
    TTabSheet* sheet = pages_.back();
    const int index = PageCount() - 1;
    sheet->Caption = caption;
    slots_[static_cast<size_t>(index)] = slot;
    content->setParent(sheet);
    sheet->ShowView(content);
    auto record = std::make_unique<TBrowserTab>();
    record->Sheet = sheet;
    record->Kernel = TBrowserTab::kOptions;
    record->Loaded = 1;
    record->EngineWindow = content;
    TBrowserTab* added = Keep(std::move(record));
    // An options tab always comes to front, unlike AddTab and AddWaitingTab, which leave that to
    // the caller.
    ActivatePage(index);
    return added;
}

int TTabsModel::FindPage(const std::function<bool(const TTabSlot&)>& match) const {
    // Pages 0 and PageCount() - 1 hold no tab and are never matched.
    for (int page = 1; page < PageCount() - 1; ++page)
        if (match(slots_[static_cast<size_t>(page)])) return page;
    return -1;
}

TTabSheet* TTabsModel::AddSpareSheet() {
    // Incremented first, so each new spare sheet carries a tag no earlier sheet has.
    ++tabCounter_;
    auto* sheet = new TTabSheet(tabCounter_, &host_);
    host_.addWidget(sheet);
    pages_.push_back(sheet);
    slots_.emplace_back();
    Tell([](TTabsObserver& o) { o.StripChanged(); });
    return sheet;
}

void TTabsModel::MoveActivePage(int to) {
    const int from = activePage_;
    // The parking page and the spare page never move, and no tab can go before or after them.
    // Example: pages P,A,B,C,S with A in front, to = 3: after erase P,B,C,S, after insert
    // P,B,C,A,S, and A stays in front at 3.
    if (from <= 0 || to <= 0 || to >= PageCount() - 1 || to == from) return;
    TTabSheet* sheet = pages_[static_cast<size_t>(from)];
    TTabSlot slot = slots_[static_cast<size_t>(from)];
    pages_.erase(pages_.begin() + from);
    slots_.erase(slots_.begin() + from);
    pages_.insert(pages_.begin() + to, sheet);
    slots_.insert(slots_.begin() + to, slot);
    SessionChanged();
    activePage_ = to;
    Tell([](TTabsObserver& o) { o.StripChanged(); });
}

void TTabsModel::DetachActivePage(const QPoint& globalPos) {
    Tell([&](TTabsObserver& o) { o.DetachRequested(globalPos); });
}

void TTabsModel::PostCloseTab(int page) {
    self_->Post(WM_CLOSE_TAB, page);
}

void TTabsModel::CloseTabStep1(int page) {
    TTabSheet* sheet = Page(page);
    if (!sheet || page == 0 || page == PageCount() - 1 || closing_) return;
    // A closing page no longer counts toward LoadingCount, even before its view stops.
    loadingTabs_.erase(std::remove(loadingTabs_.begin(), loadingTabs_.end(), sheet),
                       loadingTabs_.end());
    // One visible tab left: pages are parking, that tab and spare.
    if (page == 1 && PageCount() == 3) {
        // Closing the last tab ends the window; its page stays in the saved session, so the
        // next start can offer it again.
        Tell([](TTabsObserver& o) { o.LastTabClosing(); });
        return;
    }
    slots_[static_cast<size_t>(page)] = TTabSlot();
    if (TBrowserTab* record = TabById(sheet->Tag))
        Tell([record](TTabsObserver& o) { o.Closing(*record); });
    // Bound to the page itself: an earlier page removed first must not make this request
    // close its neighbour.
    if (std::find(pendingClose_.begin(), pendingClose_.end(), sheet) == pendingClose_.end()) {
        pendingClose_.push_back(sheet);
    }
    timerCloseTab1_.start();
}

void TTabsModel::CloseTabStep2() {
    // Sheets already deleted leave null QPointers at the front; they are dropped before work
    // starts.
    while (!pendingClose_.empty() && !pendingClose_.front())
        pendingClose_.erase(pendingClose_.begin());
    if (pendingClose_.empty()) return;
    // The page stops loading before it goes; its views go with its record in the next step.
    if (TBrowserTab* record = TabById(pendingClose_.front()->Tag)) {
        TDevToolsPane::Close(*record);
        if (TEngineView* view = record->Shown()) view->StopLoad();
    }
    timerCloseTab2_.start();
}

void TTabsModel::CloseTabStep3() {
    while (!pendingClose_.empty() && !pendingClose_.front())
        pendingClose_.erase(pendingClose_.begin());
    if (pendingClose_.empty()) return;
    TTabSheet* sheet = pendingClose_.front();
    // The close waits another 100 ms for as long as the tab has a dialog open.
    if (TBrowserTab* record = TabById(sheet->Tag); record && record->InDialog()) {
        // Another tab's dialog holds the engine call of this one's below it: later.
        timerCloseTab2_.start();
        return;
    }
    const int index = PageIndexOf(sheet);
    std::string address;
    bool moved = false;
    // Both tag and sheet must match, so the parking record that shares tag 1 is never erased here.
    for (auto it = tabMap_.begin(); it != tabMap_.end(); ++it) {
        if (it->first == sheet->Tag && it->second->Sheet == sheet) {
            // The address and the moved flag are read before the record, and with it its views, is
            // destroyed.
            address = AddressOf(it->second.get());
            moved = it->second->Moved;
            tabMap_.erase(it);
            break;
        }
    }
    const std::string title = sheet->Caption.toStdString();
    RemovePage(index);
    pendingClose_.erase(pendingClose_.begin());
    // A tab moved to another window is not reported as closed by the user.
    if (!moved) Tell([&](TTabsObserver& o) { o.Closed(title, address); });
    FrontChanged();
    // The next queued page starts again from Step2 after 200 ms.
    if (!pendingClose_.empty()) timerCloseTab1_.start();
}

void TTabsModel::RemovePage(int index) {
    // Only visible tabs can be removed; the parking and spare pages stay.
    if (index <= 0 || index >= PageCount() - 1) return;
    TTabSheet* sheet = pages_[static_cast<size_t>(index)];
    const bool wasActive = index == activePage_;
    pages_.erase(pages_.begin() + index);
    slots_.erase(slots_.begin() + index);
    SessionChanged();
    host_.removeWidget(sheet);
    // deleteLater rather than delete: the sheet may still be in use by the event being handled.
    // Its deletion later nulls the QPointers in pendingClose_ and loadingTabs_.
    sheet->deleteLater();
    // Example: pages P,A,B,S, removing B at 2 leaves P,A,S; PageCount() is 3 == 2 + 1, so A at 1
    // becomes front. When a middle tab goes, a front tab to its right moves down one, and a
    // removed front tab hands over to the tab that slid into its index.
    if (index > 0 && PageCount() == index + 1) {
        activePage_ = index - 1;  // the last visible tab went: its left neighbour
    } else if (activePage_ > index) {
        --activePage_;
    } else if (wasActive) {
        activePage_ = index;  // the tab that moved into its place
    }
    // Keeps the front off the parking page while any tab is left.
    if (activePage_ < 1 && PageCount() > 2) activePage_ = 1;
    host_.setCurrentWidget(pages_[static_cast<size_t>(activePage_)]);
}
