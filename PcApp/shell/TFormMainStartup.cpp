// The main window's start-up phase 2 and what the service answers at start-up.
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include "common/AddressRule.h"
#include "common/Log.h"
#include "common/SystemIntegration.h"
#include "common/ui/TQtMessageTarget.h"
#include "downloads/TDownloadQueue.h"
#include "service/ServiceToken.h"
#include "service/TDomainAuth.h"
#include "service/TServiceConfig.h"
#include "service/TStartupConfig.h"
#include "shell/TFormMain.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TTabSleeper.h"
#include "shell/chrome/TBossKey.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/chrome/TFavoritesCommands.h"
#include "shell/chrome/TSkins.h"
#include "shell/page/TDownloadEntry.h"
#include "store/TConfig.h"
#include "store/TDomainKernel.h"
#include "store/TFavorites.h"
#include "store/THistory.h"
#include "store/TPageLog.h"
#include "tools/ui/ProxyApply.h"

namespace {

// Hands the download workers' messages to the queue on the main thread.
class TQueueInbox : public QObject {
public:
    explicit TQueueInbox(std::function<void(TMessage&)> handler) : handler_(std::move(handler)) {}
    bool event(QEvent* e) override {
        if (e->type() >= QEvent::User) {
            handler_(static_cast<TQtMessageEvent*>(e)->Message());
            return true;
        }
        return QObject::event(e);
    }

private:
    std::function<void(TMessage&)> handler_;
};

}  // namespace

void TFormMain::StartupPhase2() {
    // Before the first page asks for anything.
    ApplyProxy(TProxySetting::Parse(config_->Proxy));
    kernels_ = std::make_unique<TDomainKernel>(*db_);
    history_ = std::make_unique<THistory>(*db_);
    if (history_->NeedsSearchIndex()) {
        THistory* history = history_.get();
        indexBuilder_ = std::thread([this, history] {
            history->BuildSearchIndex([this] { return stopIndexBuilder_.load(); });
        });
    }
    favorites_ = std::make_unique<TFavorites>(*db_);
    queueInbox_ = std::make_unique<TQueueInbox>([this](TMessage& m) {
        if (downloads_) downloads_->HandleMessage(m);
    });
    queueTarget_ = std::make_unique<TQtMessageTarget>(queueInbox_.get());
    downloads_ = std::make_unique<TDownloadQueue>(*db_, *queueTarget_, *self_);
    downloads_->Options.connections = config_->DownloadConnections;
    downloadEntry_ = std::make_unique<TDownloadEntry>(
        *this, *self_, *downloads_, *config_, domainAuth_.get(), context_.profile.downloadFolder,
        context_.profile.programDir);
    SetKernelIcon(0);
    PlaceNewTabButton();
    skins_->Apply(config_->SkinIndex);
    RegisterBossKey();

    // First pages: an address from the command line, else the offer of the last session.
    if (!context_.arguments.empty()) commandLineUrl_ = context_.arguments.front();
    if (!commandLineUrl_.empty()) {
        // Every address given opens in a tab of its own, in order.
        for (const std::string& given : context_.arguments) {
            const std::string address = OpenableAddress(given, TAddressSource::CommandLine);
            if (address.empty()) {
                WriteLog("not opened (not a web address or file): " + given);
                continue;
            }
            OpenInNewTab(address, 0);
        }
    } else if (config_->StartupMode == 0 && pageLog_->CountUrls() > 0) {
        panelConfirm_->setGeometry(0, 95, width(), 34);
        panelConfirm_->raise();
        panelConfirm_->show();
    }
    downloadEntry_->OfferInterrupted();
    sleeper_ = new TTabSleeper(*this);
    sleeper_->SleepAfterMs = [this] {
        return config_ ? static_cast<int64_t>(config_->TabSleepMinutes) * 60000 : 0;
    };
    favoritesCommands_ = std::make_unique<TFavoritesCommands>(*this, *favorites_, *db_, *self_);
    favoritesCommands_->SetFixedFavorites(fixedFavorites_);
    favoritesCommands_->Rebuild();
    browserMenu_->AddFavoritesMenu(favoritesCommands_->Menu());
    SetBrowserEmulation(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    startupDone_ = true;
    if (GetDefaultBrowserProgId() != "Marlowind" && config_->DefaultBrowserCheck) {
        RegisterAsDefaultBrowser(QCoreApplication::applicationFilePath().toStdString());
    }
}

void TFormMain::ApplyServiceResult(TMessage& message) {
    auto* result = message.PayloadAs<TStartupResult>();
    if (!result) return;
    ServiceToken = result->token;
    if (result->haveDomainLists) domainAuth_->Load(result->domainLists);
    startPageUrl_ = OpenableAddress(result->startPageUrl, TAddressSource::Service);
    ShowStartPageIfOffline(result->outcome == TStartupResult::TOutcome::Offline);
    gamePageUrl_ = OpenableAddress(result->gamePageUrl, TAddressSource::Service);
    if (kernels_) kernels_->LoadForcedDomains(result->engineDomains);
    // A page opened before the lists arrived (from the command line) gets its badge now.
    UpdateSiteIdentity(CurrentTab());
    fixedFavorites_ = result->fixedFavorites;
    if (favoritesCommands_) favoritesCommands_->SetFixedFavorites(fixedFavorites_);
}

void TFormMain::ApplyServiceConfig(const std::string& text) {
    const TServiceConfig config = TServiceConfig::Parse(text);
    frame_->LabelAd->setText(QString::fromStdString(config.adName));
    frame_->LabelAd->setToolTip(QString::fromStdString(config.adUrl));
    adUrl_ = OpenableAddress(config.adUrl, TAddressSource::Service);
    hotWord_ = config.hotWord;
    hotWordUrl_ = OpenableAddress(config.hotWordUrl, TAddressSource::Service);
    frame_->EditSearch->setText(QString::fromStdString(hotWord_));
    serviceConfigApplied_ = true;
    // The first visible tab.
    if (config_->HomePage.empty() && commandLineUrl_.empty()) {
        OpenInNewTab(startPageUrl_, 0);
    } else if (const std::string home = OpenableAddress(config_->HomePage, TAddressSource::Session);
               !home.empty()) {
        OpenInNewTab(home, 0);
    }
    if (context_.restoreSession && commandLineUrl_.empty() && pageLog_->CountUrls() > 0) {
        context_.restoreSession = false;
        panelConfirm_->hide();
        RestoreSession();
    }
}

void TFormMain::RegisterBossKey() {
    if (bossKey_->Register(config_->BossKeyEnabled, config_->BossKey)) return;
    WriteLog(bossKey_->Error().toStdString());
    // Without any display there is nobody to tell.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    // Not in the way of the start: the browser works on without the key.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("老板键"), bossKey_->Error(),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
