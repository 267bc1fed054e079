/*
 * Keeps one tool button and one menu action for each bar entry in items_, with a tag property on
 * both. Tags below UserCount index store_.FavList, and higher tags index the fixed favorites after
 * them. Rebuild reloads the store and remakes every pair from FavoritesLogic::BarEntries. Delete,
 * Edit, RenameFolder and Move change items_ and FavList in place and renumber the tags so the two
 * stay aligned. Clicks, menu entries and the context menu all turn the tag back into an entry
 * through EntryOf. The arrows appear when the strip is wider than the viewport, checked on each
 * viewport resize and after each change.
 */
#include "store/ui/TFavoritesBar.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <unordered_map>

#include "common/MessageBoxRules.h"
#include "common/UrlUtils.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ScrollingMenu.h"
#include "store/TDb.h"
#include "store/TFavorites.h"
#include "store/ui/TButtonDrag.h"
#include "store/ui/TFavoriteButtonMenu.h"
#include "store/ui/TFolderMenus.h"
#include "store/ui/TFormFolderName.h"
#include "store/ui/TFormNewFav.h"

using FavoritesLogic::TEntry;

namespace {

// Handlers read this property at event time, so renumbering after a delete or move needs only
// SetTag, not new connections.
const char* const kTag = "tag";
const char* const kFavId = "favId";  // a user's favorite's id, which a move does not change
constexpr int kIconSize = 18;

int TagOf(const QObject* object) {
    // A missing property reads as 0 through QVariant::toInt.
    return object->property(kTag).toInt();
}

}  // namespace

TFavoritesBar::TFavoritesBar(QFrame* host, QMenu* menu, TFavorites& store, TDb& db,
                             std::string iconFolder, QPixmap defaultIcon, THooks hooks)
    : QObject(host),
      store_(store),
      db_(db),
      iconFolder_(std::move(iconFolder)),
      defaultIcon_(std::move(defaultIcon)),
      hooks_(std::move(hooks)),
      menu_(menu),
      folderMenus_(new TFolderMenus(this, store, {[this](int tag) { OpenFavorite(tag); },
                                                  [this](const std::string& url) {
                                                      return IconOf(url);
                                                  }})),
      // The user's favorites move; the service's stay first.
      drag_(new TButtonDrag(this, {[this](QToolButton* button) { return TagOf(button) < UserCount(); },
                                   [this] {
                                       // The targets are collected at each drop from the current
                                       // items_, so buttons made by a later rebuild are included.
                                       std::vector<QToolButton*> user;
                                       for (const TItem& item : items_)
                                           if (TagOf(item.button) < UserCount())
                                               user.push_back(item.button);
                                       return user;
                                   },
                                   [this](QToolButton* dragged, QToolButton* target, bool after) {
                                       Move(dragged, target, after);
                                   }})) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto arrow = [host](Qt::ArrowType type, const char* name) {
        auto* b = new QToolButton(host);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setAutoRaise(true);
        // Holding an arrow repeats its click every 100 ms, 40 pixels each time.
        b->setAutoRepeat(true);
        b->setAutoRepeatInterval(100);
        b->hide();
        return b;
    };
    left_ = arrow(Qt::LeftArrow, "FavScrollLeft");
    right_ = arrow(Qt::RightArrow, "FavScrollRight");
    scroll_ = new QScrollArea(host);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // The bar's own background shows through. Not with a style sheet: its transparent
    // background reached the buttons and their tool tips, which a hover painted black.
    scroll_->viewport()->setAutoFillBackground(false);
    // setWidget below reparents the strip into the scroll area.
    strip_ = new QWidget;
    strip_->setObjectName(QStringLiteral("bsSkinToolBarFavButtons"));
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(2);
    // The stretch stays last. Buttons are inserted at index items_.size() - 1, just before it, so
    // they pack to the left.
    stripLayout_->addStretch(1);
    scroll_->setWidget(strip_);
    row->addWidget(left_);
    row->addWidget(scroll_, 1);
    row->addWidget(right_);
    // The buttons' room, once the bar's layout has sized it: the bar's own resize comes
    // before that and would compare the buttons with the old width.
    scroll_->viewport()->installEventFilter(this);
    connect(left_, &QToolButton::clicked, this, [this] {
        // QScrollBar::setValue clamps to its range, so scrolling past either end stops there.
        scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() - 40);
    });
    connect(right_, &QToolButton::clicked, this, [this] {
        scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() + 40);
    });

    // However many favorites the bar holds, the menu stays one column.
    MakeScrolling(menu_);
    // The undone hook rebuilds the bar, because an undone deletion can bring back entries anywhere
    // in the list.
    buttonMenu_ = new TFavoriteButtonMenu(
        host, store_,
        {[this](int tag) { return EntryOf(tag); }, [this](int tag) { return tag < UserCount(); },
         [this](int tag) { Delete(tag); }, [this](int tag) { Edit(tag); },
         [this](int tag) { OpenFavorite(tag); },
         [this](const std::string& url) {
             if (hooks_.openNewWindow) hooks_.openNewWindow(url);
         },
         [this] { Rebuild(); }});

    timerRefreshFav_.setSingleShot(true);
    timerRefreshFav_.setInterval(3000);
    // The timer restarts itself while any popup is open, so a deferred refresh is retried every 3
    // seconds until none is.
    connect(&timerRefreshFav_, &QTimer::timeout, this, [this] {
        // Not under an open folder menu: it would go from under the pointer.
        if (QApplication::activePopupWidget()) {
            timerRefreshFav_.start();
            return;
        }
        Rebuild();
    });
}

TFavoritesBar::~TFavoritesBar() = default;

void TFavoritesBar::SetFixedFavorites(const nlohmann::json& fixed) {
    // Anything but a JSON array becomes an empty array; the bar shows the change only at the next
    // Rebuild.
    fixed_ = fixed.is_array() ? fixed : nlohmann::json::array();
}

int TFavoritesBar::UserCount() const {
    return static_cast<int>(store_.FavList.size());
}

// Example: with 3 user favorites, tag 1 is FavList[1], and tag 4 is fixed entry 1 returned with
// tag 4. A negative tag or one past the fixed entries gives a default TEntry.
TEntry TFavoritesBar::EntryOf(int tag) const {
    const int n = UserCount();
    if (tag >= 0 && tag < n) {
        const TFavInfo& favorite = store_.FavList[static_cast<size_t>(tag)];
        return {tag, favorite.FavName, favorite.FavUrl, false, favorite.IsFolder};
    }
    // The fixed favorites' own tags count from 0; shown, they follow the user's.
    const auto fixed = FavoritesLogic::BarEntries({}, fixed_);
    const size_t i = static_cast<size_t>(tag - n);
    if (tag < n || i >= fixed.size()) return {};
    TEntry entry = fixed[i];
    entry.tag = tag;
    return entry;
}

void TFavoritesBar::ShowTitle(const TItem& item, const std::string& title, const std::string& url) {
    const QString full = QString::fromStdString(title);
    const QFontMetrics metrics(item.button->font());
    const QString caption = FavoritesLogic::FitCaption(
        full, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    const QString shown = FavoritesLogic::AsCaption(caption);
    item.button->setText(shown);
    // The width is measured on the fitted caption, not the shown text, then 30 pixels plus the
    // icon are added: a 50-pixel caption gives a 98-pixel button.
    item.button->setFixedWidth(metrics.horizontalAdvance(caption) + 30 + kIconSize);
    // A folder passes an empty address, so its tool tip is the title alone.
    item.button->setToolTip(url.empty() ? full
                                        : full + QLatin1Char('\n') + QString::fromStdString(url));
    item.entry->setText(shown);
}

std::vector<QToolButton*> TFavoritesBar::Buttons() const {
    std::vector<QToolButton*> buttons;
    for (const TItem& item : items_) buttons.push_back(item.button);
    return buttons;
}

std::vector<QAction*> TFavoritesBar::Entries() const {
    std::vector<QAction*> entries;
    for (const TItem& item : items_) entries.push_back(item.entry);
    return entries;
}

QIcon TFavoritesBar::IconFor(const std::string& url) const {
    // Unlike IconOf, this never requests a missing file.
    const QPixmap icon = FavoritesLogic::LoadFavIcon(iconFolder_ + FavIconFileName(url));
    return QIcon(icon.isNull() ? defaultIcon_ : icon);
}

void TFavoritesBar::Rebuild() {
    // Any pending icon refresh is dropped, since this rebuild covers it.
    timerRefreshFav_.stop();
    strip_->setUpdatesEnabled(false);
    for (const TItem& item : items_) {
        // Later: a rebuild may come from the button's own context menu.
        item.button->hide();
        stripLayout_->removeWidget(item.button);
        item.button->deleteLater();
        // Deleting the action at once also takes it out of menu_.
        delete item.entry;
    }
    items_.clear();
    // Folder menus of the old buttons are forgotten before the new buttons ask for theirs.
    folderMenus_->Forget();
    // Reloading replaces the in-place edits of FavList with the stored state, including a move
    // whose save failed.
    store_.Load();
    for (const TEntry& entry : FavoritesLogic::BarEntries(store_.FavList, fixed_))
        AddFavoriteButton(entry);
    strip_->setUpdatesEnabled(true);
    UpdateArrows();
}

void TFavoritesBar::AddFavoriteButton(const TEntry& entry) {
    auto* button = new QToolButton(strip_);
    // Tag 0 gives bsSkinSpeedButton1 and NFavMenu1.
    const int number = entry.tag + 1;  // names stay with their button until the next rebuild
    button->setObjectName(QStringLiteral("bsSkinSpeedButton%1").arg(number));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setContextMenuPolicy(Qt::CustomContextMenu);

    const QIcon icon = entry.folder ? folderMenus_->FolderIcon() : IconOf(entry.url);
    button->setIcon(icon);
    auto* action = new QAction(icon, QString(), menu_);
    action->setObjectName(QStringLiteral("NFavMenu%1").arg(number));
    // Fixed entries get neither a favId nor a folder menu, so Move leaves their tags alone and a
    // click on them always opens their address.
    if (!entry.fixed) {
        const QString id = QString::fromStdString(store_.FavList[static_cast<size_t>(entry.tag)].Id);
        button->setProperty(kFavId, id);
        if (entry.folder) {
            // The content menu is a child of the button, which is how FolderMenu finds it again.
            QMenu* content = folderMenus_->MenuFor(id.toStdString(), button);
            content->setObjectName(QStringLiteral("FolderMenu"));
            action->setMenu(content);
        }
    }
    menu_->addAction(action);
    const TItem item{button, action};
    ShowTitle(item, entry.title, entry.url);
    SetTag(item, entry.tag);
    items_.push_back(item);
    stripLayout_->insertWidget(static_cast<int>(items_.size()) - 1, button);

    drag_->Watch(button);
    // The tag is read at click time, not captured, so a renumbered button opens its current entry.
    connect(button, &QToolButton::clicked, this, [this, button] {
        // A folder drops down under its button, as a menu does.
        if (QMenu* content = FolderMenu(button)) {
            content->popup(button->mapToGlobal(QPoint(0, button->height())));
            return;
        }
        OpenFavorite(TagOf(button));
    });
    connect(action, &QAction::triggered, this, [this, action] { OpenFavorite(TagOf(action)); });
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, button](const QPoint& at) {
                buttonMenu_->Show(TagOf(button), button->mapToGlobal(at));
            });
}

QMenu* TFavoritesBar::ButtonMenu() const {
    return buttonMenu_->Menu();
}

QMenu* TFavoritesBar::FolderMenu(const QToolButton* button) {
    // Only direct children count, so a submenu nested deeper is not taken for the button's own.
    return button->findChild<QMenu*>(QStringLiteral("FolderMenu"), Qt::FindDirectChildrenOnly);
}

QIcon TFavoritesBar::IconOf(const std::string& url) {
    const std::string iconPath = iconFolder_ + FavIconFileName(url);
    const QPixmap icon = FavoritesLogic::LoadFavIcon(iconPath);
    if (!icon.isNull()) return QIcon(icon);
    // Only a missing file triggers requestIcon; a file that exists but fails to load keeps the
    // default icon without a new fetch.
    if (!QFileInfo::exists(QString::fromStdString(iconPath)) && hooks_.requestIcon)
        hooks_.requestIcon(url, iconPath);
    return QIcon(defaultIcon_);
}

void TFavoritesBar::SetTag(const TItem& item, int tag) {
    item.button->setProperty(kTag, tag);
    item.entry->setProperty(kTag, tag);
}

void TFavoritesBar::OpenFavorite(int tag) {
    // The click that ends a drag is no click on the favorite.
    if (drag_->EndsDrag()) return;
    const TEntry entry = EntryOf(tag);
    // An entry with no address, such as a folder or an out-of-range tag, opens nothing.
    if (!entry.url.empty() && hooks_.open) hooks_.open(entry.url);
}


void TFavoritesBar::Delete(int tag) {
    // Fixed favorites cannot be deleted; their tags are ignored.
    if (tag < 0 || tag >= UserCount()) return;
    const TFavInfo& row = store_.FavList[static_cast<size_t>(tag)];
    if (row.IsFolder) {
        const int content = FavoritesLogic::FavoritesInFolder(store_.FavList, row.Id);
        const QString name = QString::fromStdString(row.FavName);
        const QString question =
            content == 0 ? QStringLiteral("确定要删除文件夹“%1”吗？").arg(name)
                         : QStringLiteral("确定要删除文件夹“%1”和其中的 %2 个收藏吗？\n"
                                          "删除后可以用“撤销删除”找回。")
                               .arg(name)
                               .arg(content);
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        // A folder deletion rebuilds the whole bar, since the folder's content leaves with it.
        if (!store_.DeleteById(row.Id)) {
            ShowMessageBox(QStringLiteral("删除失败！"), MB_OK | MB_ICONWARNING);
            return;
        }
        Rebuild();
        return;
    }
    const std::string url = row.FavUrl;
    // Deleting by address may remove other favorites with the same address from the store.
    if (!store_.DeleteByUrl(url)) {
        ShowMessageBox(QStringLiteral("删除失败！"), MB_OK | MB_ICONWARNING);
        return;
    }
    // Only the clicked favorite leaves the bar now; others with the same address go at the
    // next rebuild.
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (TagOf(it->button) != tag) continue;
        it->button->deleteLater();
        it->button->hide();
        delete it->entry;
        items_.erase(it);
        break;
    }
    // FavList is trimmed by hand to match the store without a reload. Tags above the deleted one
    // shift down: deleting tag 2 of 5 turns tags 3 and 4 into 2 and 3, fixed entries included,
    // since UserCount shrinks by one too.
    store_.FavList.erase(store_.FavList.begin() + tag);
    for (const TItem& item : items_)
        if (TagOf(item.button) > tag) SetTag(item, TagOf(item.button) - 1);
    // Folder menus are refilled from the shortened list.
    folderMenus_->Refill();
    UpdateArrows();
}

void TFavoritesBar::Edit(int tag) {
    if (tag < 0 || tag >= UserCount()) return;
    TFavInfo& favorite = store_.FavList[static_cast<size_t>(tag)];
    if (favorite.IsFolder) {
        RenameFolder(tag);
        return;
    }
    TFormNewFav dialog(strip_->window(), store_, db_);
    dialog.ForEditing(QString::fromStdString(favorite.FavName),
                      QString::fromStdString(favorite.FavUrl));
    dialog.OldUrl = favorite.FavUrl;
    if (dialog.exec() != QDialog::Accepted) return;
    // Only the in-memory entry and the captions change here; nothing in this method writes to the
    // store.
    favorite.FavName = dialog.bsSkinEditWebsiteName->text().toStdString();
    favorite.FavUrl = dialog.bsSkinEditWebsiteUrl->text().toStdString();
    for (const TItem& item : items_)
        if (TagOf(item.button) == tag) ShowTitle(item, favorite.FavName, favorite.FavUrl);
}

void TFavoritesBar::RenameFolder(int tag) {
    TFavInfo& folder = store_.FavList[static_cast<size_t>(tag)];
    TFormFolderName dialog(strip_->window(), store_, db_);
    dialog.ForRenaming(folder.Id, QString::fromStdString(folder.FavName));
    if (dialog.exec() != QDialog::Accepted) return;
    // As in Edit, only the in-memory folder and its captions follow the dialog here.
    folder.FavName = dialog.EditFolderName->text().toStdString();
    for (const TItem& item : items_)
        if (TagOf(item.button) == tag) ShowTitle(item, folder.FavName, std::string());
}

bool TFavoritesBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) UpdateArrows();
    return false;
}

void TFavoritesBar::Move(QToolButton* dragged, QToolButton* target, bool after) {
    const int n = UserCount();
    size_t from = 0;
    size_t to = 0;
    // Bar positions and tags differ, because items_ holds the fixed entries first and tags put the
    // user's first. So items_ is moved by the buttons' positions and FavList by their tags.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].button == dragged) from = i;
        if (items_[i].button == target) to = i;
    }
    items_ = FavoritesLogic::Moved(items_, static_cast<int>(from), static_cast<int>(to), after);
    // The whole list moves the same way: each folder's content keeps its order, and every tag
    // follows its favorite to the new place.
    store_.FavList = FavoritesLogic::Moved(store_.FavList, TagOf(dragged), TagOf(target), after);
    std::unordered_map<std::string, int> tagOfId;
    std::vector<std::string> ids;
    for (int k = 0; k < n; ++k) {
        ids.push_back(store_.FavList[static_cast<size_t>(k)].Id);
        tagOfId[ids.back()] = k;
    }
    for (const TItem& item : items_) {
        const std::string id = item.button->property(kFavId).toString().toStdString();
        // Fixed buttons have no favId and keep their tags, which stay valid because a move does
        // not change UserCount.
        if (!id.empty()) SetTag(item, tagOfId[id]);
    }
    folderMenus_->Refill();
    Relayout();
    // A failed save shows the new order until the next rebuild brings back the stored one.
    db_.ExecuteBatch(FavoritesLogic::RankingScript(ids));
}

void TFavoritesBar::Relayout() {
    // Each button is removed and reinserted at its index in order, ahead of the stretch. Each
    // action is removed, then all are appended again after menu_'s own items.
    for (size_t i = 0; i < items_.size(); ++i) {
        stripLayout_->removeWidget(items_[i].button);
        stripLayout_->insertWidget(static_cast<int>(i), items_[i].button);
        menu_->removeAction(items_[i].entry);
    }
    for (const TItem& item : items_) menu_->addAction(item.entry);
    // Activating the layout applies the new positions at once, before the next event pass.
    strip_->layout()->activate();
}

void TFavoritesBar::UpdateArrows() {
    // In a 400-pixel viewport, a strip hint of 401 shows no arrows, while 402 shows both.
    const bool overflow = strip_->sizeHint().width() > scroll_->viewport()->width() + 1;
    left_->setVisible(overflow);
    right_->setVisible(overflow);
}

void TFavoritesBar::IconArrived() {
    // Each arrival restarts the 3-second wait. Icons arriving at 0, 2 and 4 seconds bring one
    // rebuild, at 7 seconds, or later if a popup is open then.
    timerRefreshFav_.stop();
    timerRefreshFav_.start();
}
