/*
 * Wires the favorites side of the main window. It builds the "收藏" menu's fixed commands and
 * connects the star label and the favorites button to adding the current page. It also creates the
 * bar, which is handed the same menu and the store. Changes made in the dialogs are not redrawn in
 * place: they post WM_REFRESH_FAV_BAR to the window's message target, whose handler is Rebuild.
 * The manager is kept to one at a time by a flag, and the import/export window by the
 * importExport_ pointer. Opening a favorite goes through the address rule first.
 */
#include "shell/chrome/TFavoritesCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include "common/AddressRule.h"
#include "common/Messages.h"
#include "common/TMessageTarget.h"
#include "common/TextUtils.h"
#include "common/ui/ClickAction.h"
#include "common/ui/MessageBox.h"
#include "shell/TBrowserServices.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TShellImages.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "store/TConfig.h"
#include "store/TFavorites.h"
#include "store/ui/TFavoritesBar.h"
#include "store/ui/TFormAddToFav.h"
#include "store/ui/TFormImportExportFav.h"
#include "store/ui/TFormManageFav.h"

// store_ binds the services' favorites when the object is built, so the store must already be open
// then.
TFavoritesCommands::TFavoritesCommands(TWindowCommands& window, TTabsModel& tabs,
                                       TBrowserServices& services, TMessageTarget& self)
    : window_(window),
      tabs_(tabs),
      services_(services),
      store_(*services.Favorites()),
      self_(self),
      menu_(new QMenu(QStringLiteral("收藏"), &window_.Window())) {
    menu_->setObjectName(QStringLiteral("NPopFav"));
    // Each command is connected with the window as its context, so the connection ends with the
    // window.
    QObject::connect(AddCommand(QStringLiteral("添加到收藏夹..."), "NPopFavoriteAdd", "Ctrl+D"),
                     &QAction::triggered, &window_.Window(), [this] { AddCurrentPage(); });
    QObject::connect(AddCommand(QStringLiteral("整理收藏夹..."), "NPopFavoriteManage", "Ctrl+M"),
                     &QAction::triggered, &window_.Window(), [this] { ShowManager(); });
    menu_->addSeparator();
    QObject::connect(AddCommand(QStringLiteral("导入/导出..."), "NPopImportExport", nullptr),
                     &QAction::triggered, &window_.Window(), [this] { ShowImportExport(true); });
    menu_->addSeparator();
    QObject::connect(
        AddCommand(QStringLiteral("显示收藏夹/收起收藏夹"), "NPopFavoriteView", "Ctrl+B"),
        &QAction::triggered, &window_.Window(), [this] { ToggleBar(); });
    menu_->addSeparator();

    TFrameBrowser1* frame = window_.Frame();
    // A click on the star beside the address adds the page, just as the "收藏" button does.
    OnClick(frame->ImageFavAdd, [this] { AddCurrentPage(); });
    QObject::connect(frame->SpeedButtonFav, &QToolButton::clicked, &window_.Window(),
                     [this] { AddCurrentPage(); });

    TFavoritesBar::THooks hooks;
    hooks.open = [this](const std::string& url) { OpenFavorite(url); };
    // The new window takes its address as a command line, where a local file would pass.
    hooks.openNewWindow = [this](const std::string& url) {
        const std::string address = Openable(url);
        if (!address.empty()) window_.NewWindow(address);
    };
    hooks.requestIcon = [this](const std::string& url, const std::string& path) {
        window_.RequestFavIcon(url, "", path, false);
    };
    // The bar gets the favorites toolbar, the menu, the store, the database, the user data folder,
    // the default icon and the hooks, which are moved in.
    bar_ = std::make_unique<TFavoritesBar>(frame->bsSkinToolBarFav, menu_, store_, services.Db(),
                                           services_.Context().profile.userDataDir,
                                           TShellImages::FavIcon(), std::move(hooks));
}

TFavoritesCommands::~TFavoritesCommands() {
    // importExport_ is a QPointer: a window already deleted on close has reset it, and the delete
    // then does nothing.
    delete importExport_;
}

QAction* TFavoritesCommands::AddCommand(const QString& caption, const char* name,
                                        const char* keys) {
    QAction* action = menu_->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // The keys themselves are the key table's; the menu names them.
    if (keys) action->setText(caption + QLatin1Char('\t') + QString::fromLatin1(keys));
    return action;
}

void TFavoritesCommands::SetFixedFavorites(const nlohmann::json& fixed) {
    bar_->SetFixedFavorites(fixed);
}

void TFavoritesCommands::Rebuild() {
    bar_->Rebuild();
    // The store may have changed, so the star is checked again against the address field's text.
    UpdateStar(window_.Frame()->EditUrl->text().toStdString());
}

void TFavoritesCommands::AddCurrentPage() {
    const std::string address = Trim(window_.Frame()->EditUrl->text().toStdString());
    const QString caption = tabs_.PageCaption(tabs_.ActivePageIndex());
    TFormAddToFav dialog(&window_.Window(), store_, caption.toStdString(), address);
    // The bar is refreshed through a posted message, only when the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted) self_.Post(WM_REFRESH_FAV_BAR);
}

void TFavoritesCommands::ShowManager() {
    // manager.exec runs a nested event loop in which Ctrl+M can arrive again; the flag keeps a
    // second manager from opening.
    if (managerOpen_) return;
    managerOpen_ = true;
    TFormManageFav manager(&window_.Window(), store_, services_.Db(),
                           [this](const std::string& url) { return bar_->IconFor(url); });
    manager.ShowImportExport = [this] { ShowImportExport(false); };
    manager.exec();
    managerOpen_ = false;
    // The bar is refreshed only when the manager reports a change.
    if (manager.Changed) self_.Post(WM_REFRESH_FAV_BAR);
}

void TFavoritesCommands::ShowImportExport(bool fromMain) {
    if (!fromMain) {
        // Asked for by the manager, which is modal: a window of its own would open behind it,
        // out of reach until the manager closed.
        TFormImportExportFav window(QApplication::activeModalWidget(), store_);
        window.Imported = [this] { self_.Post(WM_REFRESH_FAV_BAR); };
        window.exec();
        return;
    }
    // Created once and reused while it lives. WA_DeleteOnClose deletes it on close, the QPointer
    // resets, and the next call builds a new window.
    if (!importExport_) {
        importExport_ = new TFormImportExportFav(&window_.Window(), store_);
        importExport_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The hooks are set again on each call, whether the window is new or reused.
    importExport_->Imported = [this] { self_.Post(WM_REFRESH_FAV_BAR); };
    // The manager is not opened from inside this window's hook; the posted message reaches
    // ShowManager later, through the message target.
    importExport_->ShowManager = [this] { self_.Post(WM_SHOW_FAV_MANAGER); };
    // Shown, raised and activated, so an existing window comes back to the front.
    importExport_->show();
    importExport_->raise();
    importExport_->activateWindow();
}

void TFavoritesCommands::ToggleBar() {
    QFrame* panel = window_.Frame()->bsSkinPanelFav;
    panel->setVisible(!panel->isVisible());
    // Kept for the next start too.
    if (TConfig* config = services_.Config()) {
        // Stored as a hidden flag, taken from the panel's visibility after the toggle.
        config->FavoritesBarHidden = !panel->isVisible();
        config->SetValue(TConfig::kFavoritesBarHidden,
                         TConfig::BoolText(config->FavoritesBarHidden));
    }
}

std::string TFavoritesCommands::Openable(const std::string& stored) {
    // A favorite is outside input (a bookmark file, an older profile): it passes the rule for
    // addresses before it opens, and one that fails stays stored, unopened.
    const std::string url = OpenableAddress(stored, TAddressSource::Favorite);
    if (url.empty())
        ShowMessageBox(QStringLiteral("出于安全考虑，这个收藏不能打开：它不是网页地址。\n%1")
                           .arg(QString::fromStdString(stored)),
                       0x30);
    return url;
}

void TFavoritesCommands::OpenFavorite(const std::string& stored) {
    TBrowserTab* record = tabs_.CurrentTab();
    if (!record) return;
    const std::string url = Openable(stored);
    // A refused favorite has already shown its message in Openable.
    if (url.empty()) return;
    TEngineView* view = record->Shown();
    const std::string shown = view ? view->Url() : std::string();
    // Blank means the view shows about:blank in any letter case, or the start page. For example, a
    // loaded tab on "About:Blank" is navigated in place, while the same tab still loading gets the
    // favorite in a new tab.
    const bool blank = LowerAscii(shown) == "about:blank" || window_.IsStartPage(shown);
    if (view && blank && record->Loaded) {
        window_.NavigateCurrent(url);
    } else {
        window_.OpenInNewTab(url, 0);
    }
}

void TFavoritesCommands::UpdateStar(const std::string& address) {
    QLabel* star = window_.Frame()->ImageFavAdd;
    // An empty address is never a favorite, and the store is not asked.
    const bool favorite = !address.empty() && store_.UrlExists(address);
    star->setText(favorite ? QStringLiteral("★") : QStringLiteral("☆"));
    star->setToolTip(favorite ? QStringLiteral("已收藏，点击可再次添加")
                              : QStringLiteral("添加到收藏夹"));
}

TFormImportExportFav* TFavoritesCommands::ImportExportWindow() const {
    // Null when no import/export window is open.
    return importExport_;
}

void TFavoritesCommands::IconArrived() {
    bar_->IconArrived();
}
