// The main window's tabs: opening, switching, closing in two timed steps, and the
// page control the tab strip draws.
#include <QApplication>
#include <QCoreApplication>

#include "common/Messages.h"
#include "common/SystemIntegration.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TDownloadQueue.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TStartPage.h"
#include "shell/TTabSheet.h"
#include "shell/TabStripLogic.h"
#include "shell/page/TClosedTabs.h"
#include "shell/page/TDevToolsPane.h"
#include "shell/page/TPageDialogs.h"
#include "shell/page/TTabHistory.h"
#include "shell/page/TZoom.h"
#include "store/TConfig.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"
#include "store/ui/TFormOption.h"

int TFormMain::PageCount() const {
    return static_cast<int>(pages_.size());
}

int TFormMain::ActivePageIndex() const {
    return activePage_;
}

TTabSheet* TFormMain::Page(int index) const {
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int TFormMain::PageIndexOf(const TTabSheet* sheet) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == sheet) return static_cast<int>(i);
    return -1;
}

QString TFormMain::PageCaption(int page) const {
    const TTabSheet* sheet = Page(page);
    return sheet ? sheet->Caption : QString();
}

QPixmap TFormMain::PageIcon(int page) const {
    const TTabSheet* sheet = Page(page);
    const TBrowserTab* record = sheet ? TabById(sheet->Tag) : nullptr;
    if (!record) return {};
    if (!record->Loaded) return TShellImages::Loading();
    if (record->Kernel == TBrowserTab::kOptions) return TShellImages::Options();
    if (!record->FavIconFile.empty()) {
        const QPixmap icon(QString::fromStdString(record->FavIconFile));
        if (!icon.isNull())
            return icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return TShellImages::FavIcon();
}

TBrowserTab* TFormMain::TabById(int id) const {
    for (auto it = tabMap_.rbegin(); it != tabMap_.rend(); ++it)
        if (it->first == id) return it->second.get();
    return nullptr;
}

TBrowserTab* TFormMain::CurrentTab() const {
    const TTabSheet* sheet = Page(activePage_);
    return sheet ? TabById(sheet->Tag) : nullptr;
}

void TFormMain::ActivatePage(int page) {
    if (!Page(page) || page == activePage_) return;
    activePage_ = page;
    frame_->PageControl1->setCurrentWidget(pages_[static_cast<size_t>(page)]);
    PageControl1Change();
}

void TFormMain::OpenInNewTab(const std::string& url, int engine) {
    OpenTab(url, engine, !(CtrlDown && CtrlDown()));
}

void TFormMain::OpenInBackgroundTab(const std::string& url) {
    OpenTab(url, 0, false);
}

void TFormMain::OpenInForegroundTab(const std::string& url) {
    OpenTab(url, 0, true);
}

void TFormMain::OpenTab(const std::string& rawUrl, int engine, bool activate) {
    if (isClosing_) return;
    std::string url = Trim(rawUrl);
    if (url.empty()) url = "about:blank";
    if (LowerAscii(url) == "about:config") {
        OpenOptions();
        return;
    }
    if (engine == 0) engine = EngineFor(url);
    // No choice is stored here: only the user's own switch says which engine a site wants.
    TBrowserTab* tab = AddTab(engine == 1 ? TEngineView::TKind::Ie : TEngineView::TKind::Chromium,
                              url, activate || activePage_ <= 0, true);
    tab->Shown()->Load(url);
    // Until the engine says where it is, the session keeps the address asked for.
    if (const int index = PageIndexOf(tab->Sheet); index > 0) {
        slots_[static_cast<size_t>(index)].Url = url;
        SessionChanged();
    }
    if (tab != CurrentTab()) return;
    // A blank tab waits for an address: the cursor goes to the address field.
    if (LowerAscii(url) == "about:blank" || startPage_->IsStartPage(url)) {
        ShowAddress(url, true);
        frame_->EditUrl->setFocus();
        frame_->EditUrl->selectAll();
        // A window not active yet hands the focus to a widget of its own choosing when it
        // becomes active; the field asks for it again then.
        focusAddressOnActivate_ = !isActiveWindow();
    }
}

TBrowserTab* TFormMain::NewTabForWindow(TEngineView::TKind kind, const std::string& url,
                                        bool activate) {
    if (isClosing_) return nullptr;
    return AddTab(kind, url.empty() ? "about:blank" : url, activate, false);
}

TBrowserTab* TFormMain::AddTab(TEngineView::TKind kind, const std::string& caption, bool activate,
                               bool fallBack) {
    TTabSheet* sheet = pages_.back();
    const int index = PageCount() - 1;
    TEngineView* view = kind == TEngineView::TKind::Ie ? CreateIeView(sheet) : nullptr;
    if (kind == TEngineView::TKind::Ie && !view) {
        if (!fallBack) return nullptr;
        kind = TEngineView::TKind::Chromium;  // no compatibility engine here: Chromium shows it
    }
    if (!view) view = CreateChromiumView(sheet);
    sheet->Caption = QString::fromStdString(caption);
    slots_[static_cast<size_t>(index)] = TTabSlot();

    auto record = std::make_unique<TBrowserTab>();
    record->Sheet = sheet;
    if (kind == TEngineView::TKind::Ie) {
        record->Kernel = TBrowserTab::kIe;
        record->WebBrowser.reset(view);
    } else {
        record->Kernel = TBrowserTab::kChromium;
        record->Browser.reset(view);
        record->BrowserId = view->BrowserId();
    }
    record->EngineWindow = view->Widget();
    sheet->ShowView(view->Widget());
    TBrowserTab* added = record.get();
    tabMap_.emplace_back(tabCounter_, std::move(record));
    AddSpareSheet();
    if (activate) {
        ActivatePage(index);
    } else {
        frame_->PageControl1Tabs->update();
    }
    return added;
}

void TFormMain::OpenOptions() {
    if (isClosing_ || !Config()) return;
    // One options tab at most.
    for (int page = 1; page < PageCount() - 1; ++page) {
        if (slots_[static_cast<size_t>(page)].IsOptions) {
            ActivatePage(page);
            return;
        }
    }
    TTabSheet* sheet = pages_.back();
    const int index = PageCount() - 1;
    sheet->Caption = QStringLiteral("选项设置");
    slots_[static_cast<size_t>(index)] = TTabSlot();
    slots_[static_cast<size_t>(index)].IsOptions = 1;
    slots_[static_cast<size_t>(index)].Url = "about:config";
    TFormOption::THooks hooks;
    hooks.startPageUrl = answers_.startPageUrl;
    hooks.defaultDownloadFolder = context_.profile.downloadFolder;
    hooks.bossKeyChanged = [this] { self_->Post(WM_BOSS_KEY_CHANGED); };
    hooks.downloadConnectionsChanged = [this] {
        DownloadQueue()->Options.connections = Config()->DownloadConnections;
    };
    hooks.registerAsDefaultBrowser = [] {
        RegisterAsDefaultBrowser(QCoreApplication::applicationFilePath().toStdString());
    };
    auto* options = new TFormOption(sheet, *Config(), std::move(hooks));
    sheet->ShowView(options);
    auto record = std::make_unique<TBrowserTab>();
    record->Sheet = sheet;
    record->Kernel = TBrowserTab::kOptions;
    record->Loaded = 1;
    record->EngineWindow = options;
    tabMap_.emplace_back(tabCounter_, std::move(record));
    AddSpareSheet();
    ActivatePage(index);
}

TBrowserTab* TFormMain::AddWaitingTab(const std::string& url) {
    if (isClosing_) return nullptr;
    TTabSheet* sheet = pages_.back();
    const int index = PageCount() - 1;
    const std::string title = History() ? History()->TitleOf(url) : std::string();
    sheet->Caption = QString::fromStdString(title.empty() ? url : title);
    slots_[static_cast<size_t>(index)] = TTabSlot();
    slots_[static_cast<size_t>(index)].Url = url;  // kept in the session, loaded or not
    SessionChanged();
    auto record = std::make_unique<TBrowserTab>();
    record->Sheet = sheet;
    record->Kernel = EngineFor(url) == 1 ? TBrowserTab::kIe : TBrowserTab::kChromium;
    record->PendingUrl = url;
    record->Loaded = 1;  // not loading: its icon is its site's, not the spinner
    record->FavIconFile = context_.profile.userDataDir + FavIconFileName(url);
    TBrowserTab* added = record.get();
    tabMap_.emplace_back(tabCounter_, std::move(record));
    AddSpareSheet();
    frame_->PageControl1Tabs->update();
    return added;
}

void TFormMain::WakeTab(TBrowserTab* record) {
    const std::string url = std::move(record->PendingUrl);
    record->PendingUrl.clear();
    TTabSheet* sheet = record->Sheet;
    const bool wantedIe = record->Kernel == TBrowserTab::kIe;
    TEngineView* view = wantedIe ? CreateIeView(sheet) : nullptr;
    if (view) {
        record->WebBrowser.reset(view);
    } else {
        record->Kernel = TBrowserTab::kChromium;  // no compatibility engine here
        view = CreateChromiumView(sheet);
        record->Browser.reset(view);
        record->BrowserId = view->BrowserId();
    }
    record->EngineWindow = view->Widget();
    sheet->ShowView(view->Widget());
    // A tab that slept comes back where it was, back/forward list and page state included;
    // a restored one loads its address.
    const bool sameEngine =
        (view->Kind() == TEngineView::TKind::Ie) == (record->Kernel == TBrowserTab::kIe);
    if (!record->SleptHistory.empty() && sameEngine) {
        view->RestoreHistory(record->SleptHistory, record->SleptScrollX, record->SleptScrollY);
    } else {
        view->Load(url);
    }
    record->SleptHistory.clear();
}

void TFormMain::SleepTab(TBrowserTab* record, const TPageState& state) {
    if (!record || record == CurrentTab() || !record->Shown() || record->InDialog()) return;
    const std::string address = AddressOf(record);
    record->SleptHistory = record->Shown()->SaveHistory();
    record->SleptScrollX = state.scrollX;
    record->SleptScrollY = state.scrollY;
    TTabHistory::Forget(*record);
    record->PendingUrl = address.empty() ? std::string("about:blank") : address;
    record->EngineWindow = nullptr;
    record->Browser.reset();
    record->WebBrowser.reset();
    record->Loaded = 1;
    frame_->PageControl1Tabs->update();
}

TBrowserTab* TFormMain::RecordOfView(const TEngineView* view) const {
    if (!view) return nullptr;
    for (const auto& entry : tabMap_) {
        const TBrowserTab* tab = entry.second.get();
        if (tab->Browser.get() == view || tab->WebBrowser.get() == view) return entry.second.get();
    }
    return nullptr;
}

TTabSheet* TFormMain::AddSpareSheet() {
    ++tabCounter_;
    auto* sheet = new TTabSheet(tabCounter_, frame_->PageControl1);
    frame_->PageControl1->addWidget(sheet);
    pages_.push_back(sheet);
    slots_.emplace_back();
    UpdateTabWidths();
    PlaceNewTabButton();
    return sheet;
}

void TFormMain::UpdateTabWidths() {
    tabWidth_ = TabStripLogic::TabWidth(
        PageCount(), frame_->PageControl1Tabs->width() + frame_->bsSkinPanelControlBox->width(),
        frame_->bsSkinPanelControlBox->width());
    frame_->PageControl1Tabs->update();
}

void TFormMain::PlaceNewTabButton() {
    if (isClosing_) return;
    const int tabs = PageCount() - 2;
    const int left = TabStripLogic::NewTabButtonLeft(PageCount(), tabWidth_);
    // Before the first tab is open the spare page shows as a tab of its own.
    frame_->PanelAdd->move(
        tabs > 0 ? left : TabStripLogic::NewTabButtonLeft(3, tabWidth_),
        (frame_->PageControl1Tabs->height() - frame_->PanelAdd->height()) / 2 + 2);
}

void TFormMain::PageControl1Change() {
    if (isClosing_) return;
    UpdateTabWidths();
    PlaceNewTabButton();
    TBrowserTab* record = CurrentTab();
    if (!record) return;
    if (!record->PendingUrl.empty()) WakeTab(record);
    UpdateCaption(PageCaption(activePage_));
    frame_->bsSkinSpeedButtonRefresh->setVisible(record->Loaded == 1);
    frame_->bsSkinSpeedButtonStop->setVisible(record->Loaded == 0);
    TEngineView* shown = record->Shown();
    zoom_->Apply(record);
    if (record->Kernel == TBrowserTab::kOptions) ShowAddress("about:config", true);
    if (!shown) return;
    if (record->EngineWindow) record->EngineWindow->setFocus();
    SetKernelIcon(record->Kernel);
    UpdateSiteIdentity(record);
    ShowAddress(shown->Url(), true);
    UpdateNavigationButtons();
}

void TFormMain::MoveActivePage(int to) {
    const int from = activePage_;
    if (from <= 0 || to <= 0 || to >= PageCount() - 1 || to == from) return;
    TTabSheet* sheet = pages_[static_cast<size_t>(from)];
    TTabSlot slot = slots_[static_cast<size_t>(from)];
    pages_.erase(pages_.begin() + from);
    slots_.erase(slots_.begin() + from);
    pages_.insert(pages_.begin() + to, sheet);
    slots_.insert(slots_.begin() + to, slot);
    SessionChanged();
    activePage_ = to;
    frame_->PageControl1Tabs->update();
}

void TFormMain::PostCloseTab(int page) {
    self_->Post(WM_CLOSE_TAB, page);
}

void TFormMain::CloseTabStep1(int page) {
    TTabSheet* sheet = Page(page);
    if (!sheet || page == 0 || page == PageCount() - 1 || isClosing_) return;
    loadingTabs_.erase(std::remove(loadingTabs_.begin(), loadingTabs_.end(), sheet),
                       loadingTabs_.end());
    if (page == 1 && PageCount() == 3) {
        // Closing the last tab ends the program; its page stays in the saved session, so the
        // next start can offer it again.
        close();
        return;
    }
    slots_[static_cast<size_t>(page)] = TTabSlot();
    if (TBrowserTab* record = TabById(sheet->Tag)) pageDialogs_->TabClosing(*record);
    // Bound to the page itself: an earlier page removed first must not make this request
    // close its neighbour.
    if (std::find(pendingClose_.begin(), pendingClose_.end(), sheet) == pendingClose_.end()) {
        pendingClose_.push_back(sheet);
    }
    timerCloseTab1_.start();
}

void TFormMain::CloseTabStep2() {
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

void TFormMain::CloseTabStep3() {
    while (!pendingClose_.empty() && !pendingClose_.front())
        pendingClose_.erase(pendingClose_.begin());
    if (pendingClose_.empty()) return;
    TTabSheet* sheet = pendingClose_.front();
    if (TBrowserTab* record = TabById(sheet->Tag); record && record->InDialog()) {
        // Another tab's dialog holds the engine call of this one's below it: later.
        timerCloseTab2_.start();
        return;
    }
    const int index = PageIndexOf(sheet);
    std::string address;
    bool moved = false;
    for (auto it = tabMap_.begin(); it != tabMap_.end(); ++it) {
        if (it->first == sheet->Tag && it->second->Sheet == sheet) {
            address = AddressOf(it->second.get());
            moved = it->second->Moved;
            tabMap_.erase(it);
            break;
        }
    }
    const std::string title = sheet->Caption.toStdString();
    RemovePage(index);
    pendingClose_.erase(pendingClose_.begin());
    if (!moved) closedTabs_->Closed(title, address);
    PageControl1Change();
    if (!pendingClose_.empty()) timerCloseTab1_.start();
}

void TFormMain::RemovePage(int index) {
    if (index <= 0 || index >= PageCount() - 1) return;
    TTabSheet* sheet = pages_[static_cast<size_t>(index)];
    const bool wasActive = index == activePage_;
    pages_.erase(pages_.begin() + index);
    slots_.erase(slots_.begin() + index);
    SessionChanged();
    frame_->PageControl1->removeWidget(sheet);
    sheet->deleteLater();
    if (index > 0 && PageCount() == index + 1) {
        activePage_ = index - 1;  // the last visible tab went: its left neighbour
    } else if (activePage_ > index) {
        --activePage_;
    } else if (wasActive) {
        activePage_ = index;  // the tab that moved into its place
    }
    if (activePage_ < 1 && PageCount() > 2) activePage_ = 1;
    frame_->PageControl1->setCurrentWidget(pages_[static_cast<size_t>(activePage_)]);
}

void TFormMain::ToggleDevTools() {
    if (TBrowserTab* record = CurrentTab()) TDevToolsPane::Toggle(*record, *context_.engines);
}
