// The main window among the other windows of the process: new windows, addresses handed over
// by a later launch, and tabs that move from one window to another.
#include <QApplication>

#include "common/AddressRule.h"
#include "common/Log.h"
#include "shell/TFormMain.h"
#include "shell/TTabSheet.h"

void TFormMain::NewWindow(const std::string& url) {
    // A window of this process: it shares the sign-ins, the stores and the downloads.
    if (!services_.OpenWindow) return;
    std::vector<std::string> addresses;
    if (!url.empty()) addresses.push_back(url);
    services_.OpenWindow(addresses);
}

void TFormMain::OpenWindowsWith(TBrowserServices& services) {
    services.OpenWindow = [&services](const std::vector<std::string>& addresses) -> QWidget* {
        auto* window = new TFormMain(services, addresses);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showMaximized();  // the browser opens maximised
        return window;
    };
}

std::vector<std::string> TFormMain::GivenAddresses(const std::vector<std::string>& given) {
    // Whoever gave them (the command line, a later launch, another window's command), they pass
    // the one rule here.
    std::vector<std::string> addresses;
    for (const std::string& text : given) {
        std::string address = OpenableAddress(text, TAddressSource::CommandLine);
        if (address.empty()) {
            WriteLog("not opened (not a web address or file): " + text);
            continue;
        }
        addresses.push_back(std::move(address));
    }
    return addresses;
}

void TFormMain::OpenHandedOver(const std::vector<std::string>& addresses) {
    for (const std::string& address : GivenAddresses(addresses)) OpenInForegroundTab(address);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TFormMain::DetachRequested(const QPoint& globalPos) {
    // Let go over another window it joins that window; anywhere else it gets a window of its
    // own, unless it is its window's only tab.
    auto* target = dynamic_cast<TFormMain*>(QApplication::topLevelAt(globalPos));
    if (target == this) target = nullptr;
    if (!target && tabs_->PageCount() == 3) return;
    MoveActiveTabTo(target);
}

void TFormMain::MoveActiveTabTo(TFormMain* target) {
    TBrowserTab* record = tabs_->CurrentTab();
    if (!record || record->Kernel == TBrowserTab::kOptions || IsClosing()) return;
    TMovedTab moved;
    moved.url = tabs_->AddressOf(record);
    moved.caption = record->Sheet->Caption.toStdString();
    moved.kernel = record->Kernel;
    moved.history = record->Shown() ? record->Shown()->SaveHistory() : record->SleptHistory;
    if (!target) {
        if (!services_.OpenWindow) return;
        target = dynamic_cast<TFormMain*>(services_.OpenWindow({}));
        if (!target) return;
    }
    target->AdoptTab(moved);
    record->Moved = true;
    tabs_->CloseTabStep1(tabs_->ActivePageIndex());
}

void TFormMain::AdoptTab(const TMovedTab& moved) {
    // A window still starting takes it in place of its home page.
    if (!startupDone_) {
        adopted_.push_back(moved);
        return;
    }
    TBrowserTab* record = tabs_->AddWaitingTab(moved.url);
    if (!record) return;
    record->Kernel = moved.kernel;
    record->SleptHistory = moved.history;
    if (!moved.caption.empty()) record->Sheet->Caption = QString::fromStdString(moved.caption);
    tabs_->ActivatePage(tabs_->PageIndexOf(record->Sheet));
    raise();
    activateWindow();
}
