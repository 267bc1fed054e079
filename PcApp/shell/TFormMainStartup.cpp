// The main window's start-up phase 2 and what the service answers at start-up.
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <utility>

#include "common/AddressRule.h"
#include "common/Log.h"
#include "common/SystemIntegration.h"
#include "common/ui/TQtMessageTarget.h"
#include "service/ServiceToken.h"
#include "service/TDomainAuth.h"
#include "service/TServiceConfig.h"
#include "service/TStartupConfig.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TSessionKeeper.h"
#include "shell/TTabSleeper.h"
#include "shell/chrome/TBossKey.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/chrome/TFavoritesCommands.h"
#include "shell/chrome/TSkins.h"
#include "store/TConfig.h"
#include "store/TDomainKernel.h"
#include "store/TPageLog.h"

void TFormMain::StartupPhase2() {
    const bool startsProcess = !services_.Phase2Done();
    services_.StartPhase2();
    SetKernelIcon(0);
    PlaceNewTabButton();
    skins_->Apply(services_.Config()->SkinIndex);
    ShowSearchEngine();
    frame_->bsSkinPanelFav->setVisible(!services_.Config()->FavoritesBarHidden);
    if (startsProcess) RegisterBossKey();

    const std::vector<std::string> addresses = GivenAddresses(addresses_);
    if (!first_) {
        // A later window: what the service answered, then its own addresses or the home page.
        ShowServiceConfig();
        // Tabs moved here from another window come in once the window is ready, below.
        if (!addresses.empty()) {
            OpenTabs(addresses);
        } else if (adopted_.empty()) {
            OpenHomeTab();
        }
    } else if (!addresses.empty()) {
        // Every address given opens in a tab of its own, in order.
        for (const std::string& address : addresses) OpenInNewTab(address, 0);
    } else {
        // The first page does not wait for the service: until it answers, the start page is
        // the browser's own.
        if (answers_.startPageUrl.empty()) WriteOwnStartPage();
        // The last session: reopened at once when asked to or when the user chose to start
        // with it, without a start page before it; after a crash, when a page of it may be
        // the cause, only offered.
        const bool session = services_.PageLog()->CountUrls() > 0;
        const int pages = tabs_->PageCount();
        if (session && (context_.restoreSession ||
                        (services_.Config()->StartupMode == 0 && !context_.lastRunCrashed)))
            RestoreSession();
        if (tabs_->PageCount() == pages) OpenHomeTab();
        if (session && !context_.restoreSession && context_.lastRunCrashed) OfferSession();
    }
    sleeper_ = std::make_unique<TTabSleeper>(*tabs_, [this] { return startupDone_; });
    sleeper_->SleepAfterMs = [this] {
        return services_.Config()
                   ? static_cast<int64_t>(services_.Config()->TabSleepMinutes) * 60000
                   : 0;
    };
    favoritesCommands_ = std::make_unique<TFavoritesCommands>(*this, *tabs_, services_, *self_);
    favoritesCommands_->SetFixedFavorites(answers_.fixedFavorites);
    favoritesCommands_->Rebuild();
    browserMenu_->AddFavoritesMenu(favoritesCommands_->Menu());
    startupDone_ = true;
    for (const TMovedTab& moved : std::exchange(adopted_, {})) AdoptTab(moved);
    if (!startsProcess) return;
    SetBrowserEmulation(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    if (GetDefaultBrowserProgId() != "Marlowind" && services_.Config()->DefaultBrowserCheck) {
        RegisterAsDefaultBrowser(QCoreApplication::applicationFilePath().toStdString());
    }
}

void TFormMain::ApplyServiceResult(TMessage& message) {
    auto* result = message.PayloadAs<TStartupResult>();
    if (!result) return;
    ServiceToken = result->token;
    if (result->haveDomainLists) services_.DomainAuth()->Load(result->domainLists);
    answers_.startPageUrl = OpenableAddress(result->startPageUrl, TAddressSource::Service);
    if (result->outcome == TStartupResult::TOutcome::Offline) WriteOwnStartPage();
    answers_.gamePageUrl = OpenableAddress(result->gamePageUrl, TAddressSource::Service);
    if (services_.Kernels()) services_.Kernels()->LoadForcedDomains(result->engineDomains);
    // A page opened before the lists arrived (from the command line) gets its badge now.
    UpdateSiteIdentity(tabs_->CurrentTab());
    answers_.fixedFavorites = result->fixedFavorites;
    if (favoritesCommands_) favoritesCommands_->SetFixedFavorites(answers_.fixedFavorites);
}

void TFormMain::ApplyServiceConfig(const std::string& text) {
    const TServiceConfig config = TServiceConfig::Parse(text);
    answers_.adName = config.adName;
    answers_.adUrl = OpenableAddress(config.adUrl, TAddressSource::Service);
    answers_.hotWord = config.hotWord;
    answers_.hotWordUrl = OpenableAddress(config.hotWordUrl, TAddressSource::Service);
    answers_.configApplied = true;
    ShowServiceConfig();
}

void TFormMain::ShowServiceConfig() {
    frame_->LabelAd->setText(QString::fromStdString(answers_.adName));
    frame_->LabelAd->setToolTip(QString::fromStdString(answers_.adUrl));
    frame_->EditSearch->setText(QString::fromStdString(answers_.hotWord));
}

void TFormMain::OpenHomeTab() {
    const std::string home = OpenableAddress(services_.Config()->HomePage, TAddressSource::Session);
    OpenInNewTab(home.empty() ? answers_.startPageUrl : home, 0);
}

void TFormMain::RegisterBossKey() {
    if (services_.BossKey().Register(services_.Config()->BossKeyEnabled,
                                     services_.Config()->BossKey))
        return;
    WriteLog(services_.BossKey().Error().toStdString());
    // Without any display there is nobody to tell.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    // Not in the way of the start: the browser works on without the key.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("老板键"),
                                services_.BossKey().Error(), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
