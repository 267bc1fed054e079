// The main window's engine views: creating and wiring them, the engine switch and the events
// that keep the tab, the address field, the history and the site icon in step.
#include "common/Messages.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TFavIconDownload.h"
#include "shell/TEngineView.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TTabSheet.h"
#include "store/TDomainKernel.h"
#include "store/THistory.h"

TEngineView* TFormMain::CreateChromiumView(TTabSheet* sheet) {
    TEngineView* view = context_.engines->CreateChromiumView(sheet);
    WireView(sheet, view);
    QPointer<TTabSheet> page(sheet);
    view->OnAddressChange = [this, page](const std::string& url) {
        if (!isClosing_ && page) ChromiumAddressChange(page, url);
    };
    return view;
}

TEngineView* TFormMain::CreateIeView(TTabSheet* sheet) {
    TEngineView* view = context_.engines->CreateIeView(sheet);
    if (!view) return nullptr;
    WireView(sheet, view);
    QPointer<TTabSheet> page(sheet);
    view->OnDocumentComplete = [this, page](const std::string& url) {
        if (!isClosing_ && page) IeDocumentComplete(page, url);
    };
    return view;
}

void TFormMain::WireView(TTabSheet* sheet, TEngineView* view) {
    sheet->AddView(view->Widget());
    QPointer<TTabSheet> page(sheet);
    view->OnTitleChange = [this, page, view](const std::string& title) {
        if (!isClosing_ && page) TitleChange(page, view, title);
    };
    view->OnLoadingStateChange = [this, page](bool loading) {
        if (!isClosing_ && page) SetLoadingState(page, !loading);
    };
    view->OnStatusMessage = [this](const std::string& text) {
        frame_->LabelStatus->setText(QString::fromStdString(text));
    };
}

void TFormMain::SetKernelIcon(int engine) {
    frame_->ImageKernel->setPixmap(TShellImages::Kernel(engine == 1 ? 1 : 0));
    frame_->ImageKernel->setToolTip(engine == 1 ? QStringLiteral("ie内核")
                                                : QStringLiteral("Chrome内核"));
}

std::string TFormMain::AddressOf(const TBrowserTab* record) const {
    if (!record) return {};
    if (record->Kernel == TBrowserTab::kIe)
        return record->WebBrowser ? record->WebBrowser->Url() : std::string();
    if (record->Kernel == TBrowserTab::kChromium)
        return record->Browser ? record->Browser->Url() : "about:blank";
    return {};
}

void TFormMain::SwitchEngine() {
    if (TBrowserTab* record = CurrentTab()) SwitchEngineOf(record);
}

void TFormMain::SwitchEngineOf(TBrowserTab* record) {
    TTabSheet* sheet = record->Sheet;
    if (!sheet) return;
    const bool current = record == CurrentTab();
    if (record->Kernel == TBrowserTab::kIe) {
        record->Kernel = TBrowserTab::kChromium;
        const std::string address = record->WebBrowser->Url();
        if (!record->Browser) {
            TEngineView* view = CreateChromiumView(sheet);
            record->Browser.reset(view);
            view->Load(address);
        } else if (address != record->Browser->Url()) {
            record->Browser->Load(address);
        }
        record->EngineWindow = record->Browser->Widget();
        sheet->ShowView(record->EngineWindow);
        if (kernels_) kernels_->SetKernel(address, 0);
        record->WebBrowser->Load("about:blank");
        record->WebBrowser->Widget()->hide();
    } else if (record->Kernel == TBrowserTab::kChromium && record->Browser) {
        if (!record->WebBrowser) {
            TEngineView* view = CreateIeView(sheet);
            if (!view) return;  // the compatibility engine cannot be loaded: stay in Chromium
            record->WebBrowser.reset(view);
            view->Load(record->Browser->Url());
        } else if (record->WebBrowser->Url() != record->Browser->Url()) {
            record->WebBrowser->Load(record->Browser->Url());
        }
        record->Kernel = TBrowserTab::kIe;
        const std::string address = record->Browser->Url();
        if (kernels_) kernels_->SetKernel(address, 1);
        record->Browser->Load("about:blank");
        record->Browser->Widget()->hide();
        record->EngineWindow = record->WebBrowser->Widget();
        sheet->ShowView(record->EngineWindow);
    }
    if (current) SetKernelIcon(record->Kernel);
}

void TFormMain::ChromiumAddressChange(TTabSheet* sheet, const std::string& url) {
    TBrowserTab* record = TabById(sheet->Tag);
    if (!record || record->Kernel != TBrowserTab::kChromium) return;
    if (kernels_ && LowerAscii(url) != "about:blank") {
        const TKernelInfo known = kernels_->LookupKernel(url);
        if (!known.domain.empty() && known.kernel == 1) {
            SwitchEngineOf(record);
            return;
        }
    }
    const int index = PageIndexOf(sheet);
    if (index == activePage_) ShowAddress(url);
    if (index >= 0) slots_[static_cast<size_t>(index)].Url = url;
}

void TFormMain::TitleChange(TTabSheet* sheet, TEngineView* view, const std::string& title) {
    TBrowserTab* record = TabById(sheet->Tag);
    if (!record || view != record->Shown()) return;
    const std::string address = view->Url();
    const std::string trimmed = Trim(title);
    if (!trimmed.empty() && trimmed != "about:blank")
        sheet->Caption = QString::fromStdString(title);
    const int index = PageIndexOf(sheet);
    if (view->Kind() == TEngineView::TKind::Ie && index >= 0)
        slots_[static_cast<size_t>(index)].Url = address;
    if (index == activePage_) {
        UpdateCaption(QString::fromStdString(title));
        ShowAddress(address);
        UpdateSiteIdentity(record);
    }
    frame_->PageControl1Tabs->update();
    record->FavIconFile = context_.profile.userDataDir + FavIconFileName(address);
    if (history_) history_->Add({"", title, address, 0, false});
    RequestFavIcon(address, record->FavIconFile, true);
}

void TFormMain::IeDocumentComplete(TTabSheet* sheet, const std::string& url) {
    const int index = PageIndexOf(sheet);
    if (index < 0) return;
    if (index == activePage_) ShowAddress(url);
    slots_[static_cast<size_t>(index)].Url = url;
    if (index == activePage_) UpdateSiteIdentity(TabById(sheet->Tag));
}

void TFormMain::SetLoadingState(TTabSheet* sheet, bool loaded) {
    const int index = PageIndexOf(sheet);
    if (index == activePage_) {
        frame_->bsSkinSpeedButtonRefresh->setVisible(loaded);
        frame_->bsSkinSpeedButtonStop->setVisible(!loaded);
    }
    TBrowserTab* record = TabById(sheet->Tag);
    if (index < 0 || !record) return;
    auto it = std::find(loadingTabs_.begin(), loadingTabs_.end(), sheet);
    if (!loaded) {
        if (it == loadingTabs_.end()) loadingTabs_.push_back(sheet);
        timerRefreshTab_.start();
    } else if (it != loadingTabs_.end()) {
        loadingTabs_.erase(it);
    }
    record->Loaded = loaded ? 1 : 0;
    frame_->PageControl1Tabs->update();
}

void TFormMain::RequestFavIcon(const std::string& url, const std::string& file, bool forTab) {
    if (isClosing_ || LowerAscii(url) == "about:blank" || !favIcons_) return;
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return;
    favIcons_->Request(url, file, forTab);
}
