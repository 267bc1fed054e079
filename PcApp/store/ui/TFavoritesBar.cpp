#include "store/ui/TFavoritesBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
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
#include "store/ui/TFolderMenus.h"
#include "store/ui/TFormFolderName.h"
#include "store/ui/TFormNewFav.h"

using FavoritesLogic::TEntry;

namespace {

const char* const kTag = "tag";
const char* const kFavId = "favId";  // a user's favorite's id, which a move does not change
constexpr int kIconSize = 18;

int TagOf(const QObject* object) {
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
      menuFixedItems_(menu->actions().size()),
      buttonMenu_(new QMenu(host)),
      folderMenus_(new TFolderMenus(this, store, {[this](int tag) { OpenFavorite(tag); },
                                                  [this](const std::string& url) {
                                                      return IconOf(url);
                                                  }})) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto arrow = [host](Qt::ArrowType type, const char* name) {
        auto* b = new QToolButton(host);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setAutoRaise(true);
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
    strip_ = new QWidget;
    strip_->setObjectName(QStringLiteral("bsSkinToolBarFavButtons"));
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(2);
    stripLayout_->addStretch(1);
    scroll_->setWidget(strip_);
    row->addWidget(left_);
    row->addWidget(scroll_, 1);
    row->addWidget(right_);
    // The buttons' room, once the bar's layout has sized it: the bar's own resize comes
    // before that and would compare the buttons with the old width.
    scroll_->viewport()->installEventFilter(this);
    connect(left_, &QToolButton::clicked, this, [this] {
        scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() - 40);
    });
    connect(right_, &QToolButton::clicked, this, [this] {
        scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() + 40);
    });

    // However many favorites the bar holds, the menu stays one column.
    MakeScrolling(menu_);
    buttonMenu_->setObjectName(QStringLiteral("bsSkinPopupMenuFav"));
    auto item = [this](const QString& caption, const char* name, std::function<void(int)> act) {
        QAction* a = buttonMenu_->addAction(caption, this, [this, act] {
            if (buttonMenuTag_ >= 0) act(buttonMenuTag_);
        });
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto copy = [this](int tag) {
        QApplication::clipboard()->setText(QString::fromStdString(EntryOf(tag).url));
    };
    item(QStringLiteral("剪切"), "NCutUrl", [this, copy](int tag) {
        copy(tag);
        Delete(tag);
    });
    item(QStringLiteral("复制"), "NCopyUrl", copy);
    item(QStringLiteral("删除"), "NDelFav", [this](int tag) { Delete(tag); });
    item(QStringLiteral("编辑"), "NEditFav", [this](int tag) { Edit(tag); });
    // A deletion (or cut) on the bar or in the manager comes back, for the run.
    undo_ = buttonMenu_->addAction(QStringLiteral("撤销删除"), this, [this] {
        if (!store_.UndoDelete().empty()) Rebuild();
    });
    undo_->setObjectName(QStringLiteral("NUndoDelFav"));
    buttonMenu_->addSeparator();
    item(QStringLiteral("在新标签页打开"), "NOpenFavNewTab",
         [this](int tag) { OpenFavorite(tag); });
    item(QStringLiteral("在新窗口打开"), "NOpenFavNewWin", [this](int tag) {
        if (hooks_.openNewWindow) hooks_.openNewWindow(EntryOf(tag).url);
    });

    timerRefreshFav_.setSingleShot(true);
    timerRefreshFav_.setInterval(3000);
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
    fixed_ = fixed.is_array() ? fixed : nlohmann::json::array();
}

int TFavoritesBar::UserCount() const {
    return static_cast<int>(store_.FavList.size());
}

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
    item.button->setFixedWidth(metrics.horizontalAdvance(caption) + 30 + kIconSize);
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
    const QPixmap icon = FavoritesLogic::LoadFavIcon(iconFolder_ + FavIconFileName(url));
    return QIcon(icon.isNull() ? defaultIcon_ : icon);
}

void TFavoritesBar::Rebuild() {
    timerRefreshFav_.stop();
    strip_->setUpdatesEnabled(false);
    for (const TItem& item : items_) {
        // Later: a rebuild may come from the button's own context menu.
        item.button->hide();
        stripLayout_->removeWidget(item.button);
        item.button->deleteLater();
        delete item.entry;
    }
    items_.clear();
    folderMenus_->Forget();
    store_.Load();
    for (const TEntry& entry : FavoritesLogic::BarEntries(store_.FavList, fixed_))
        AddFavoriteButton(entry);
    strip_->setUpdatesEnabled(true);
    UpdateArrows();
}

void TFavoritesBar::AddFavoriteButton(const TEntry& entry) {
    auto* button = new QToolButton(strip_);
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
    if (!entry.fixed) {
        const QString id = QString::fromStdString(store_.FavList[static_cast<size_t>(entry.tag)].Id);
        button->setProperty(kFavId, id);
        if (entry.folder) {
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

    button->installEventFilter(this);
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
            [this, button](const QPoint& at) { ShowButtonMenu(button, at); });
}

QMenu* TFavoritesBar::FolderMenu(const QToolButton* button) {
    return button->findChild<QMenu*>(QStringLiteral("FolderMenu"), Qt::FindDirectChildrenOnly);
}

QIcon TFavoritesBar::IconOf(const std::string& url) {
    const std::string iconPath = iconFolder_ + FavIconFileName(url);
    const QPixmap icon = FavoritesLogic::LoadFavIcon(iconPath);
    if (!icon.isNull()) return QIcon(icon);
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
    if (dropTarget_) {
        dropTarget_ = nullptr;
        return;
    }
    const TEntry entry = EntryOf(tag);
    if (!entry.url.empty() && hooks_.open) hooks_.open(entry.url);
}

void TFavoritesBar::ShowButtonMenu(QToolButton* button, const QPoint& at) {
    buttonMenuTag_ = TagOf(button);
    const bool user = buttonMenuTag_ < UserCount();
    const bool folder = EntryOf(buttonMenuTag_).folder;
    auto enable = [this](const char* name, bool on) {
        buttonMenu_->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(on);
    };
    enable("NCutUrl", user && !folder);
    enable("NDelFav", user);
    enable("NEditFav", user);
    for (const char* name : {"NCopyUrl", "NOpenFavNewTab", "NOpenFavNewWin"}) enable(name, !folder);
    undo_->setEnabled(store_.CanUndoDelete());
    const QFontMetrics metrics(buttonMenu_->font());
    const QString undone = FavoritesLogic::AsCaption(FavoritesLogic::FitCaption(
        QString::fromStdString(store_.UndoDeleteTitle()),
        [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }, 200));
    undo_->setText(store_.CanUndoDelete() ? QStringLiteral("撤销删除“%1”").arg(undone)
                                          : QStringLiteral("撤销删除"));
    buttonMenu_->exec(button->mapToGlobal(at));
}

void TFavoritesBar::Delete(int tag) {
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
        if (!store_.DeleteById(row.Id)) {
            ShowMessageBox(QStringLiteral("删除失败！"), MB_OK | MB_ICONWARNING);
            return;
        }
        Rebuild();
        return;
    }
    const std::string url = row.FavUrl;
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
    store_.FavList.erase(store_.FavList.begin() + tag);
    for (const TItem& item : items_)
        if (TagOf(item.button) > tag) SetTag(item, TagOf(item.button) - 1);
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
    folder.FavName = dialog.EditFolderName->text().toStdString();
    for (const TItem& item : items_)
        if (TagOf(item.button) == tag) ShowTitle(item, folder.FavName, std::string());
}

bool TFavoritesBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport()) {
        if (event->type() == QEvent::Resize) UpdateArrows();
        return false;
    }
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                dragStart_ = mouse->globalPos();
                dragging_ = false;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() != Qt::LeftButton) break;
            const QPoint moved = mouse->globalPos() - dragStart_;
            if ((std::abs(moved.x()) >= 5 || std::abs(moved.y()) >= 5) &&
                TagOf(button) < UserCount()) {
                dragging_ = true;
                button->setCursor(Qt::DragMoveCursor);
            } else {
                dropTarget_ = nullptr;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                dragging_ = false;
                button->unsetCursor();
                Drop(button, static_cast<QMouseEvent*>(event)->globalPos());
                // A release away from the button is followed by no click: nothing to swallow.
                QTimer::singleShot(0, this, [this] { dropTarget_ = nullptr; });
            }
            break;
        default:
            break;
    }
    return false;
}

void TFavoritesBar::Drop(QToolButton* dragged, const QPoint& globalPos) {
    const int n = UserCount();
    QToolButton* target = nullptr;
    size_t from = 0;
    size_t to = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        QToolButton* button = items_[i].button;
        if (button == dragged) from = i;
        if (TagOf(button) >= n) continue;
        const QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (rect.contains(globalPos)) {
            target = button;
            to = i;
        }
    }
    dropTarget_ = target;
    if (!target) return;
    const bool after = FavoritesLogic::DropsAfter(
        globalPos.x(), target->mapToGlobal(QPoint(0, 0)).x(), target->width());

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
        if (!id.empty()) SetTag(item, tagOfId[id]);
    }
    folderMenus_->Refill();
    Relayout();
    // A failed save shows the new order until the next rebuild brings back the stored one.
    db_.ExecuteBatch(FavoritesLogic::RankingScript(ids));
}

void TFavoritesBar::Relayout() {
    for (size_t i = 0; i < items_.size(); ++i) {
        stripLayout_->removeWidget(items_[i].button);
        stripLayout_->insertWidget(static_cast<int>(i), items_[i].button);
        menu_->removeAction(items_[i].entry);
    }
    for (const TItem& item : items_) menu_->addAction(item.entry);
    strip_->layout()->activate();
}

void TFavoritesBar::UpdateArrows() {
    const bool overflow = strip_->sizeHint().width() > scroll_->viewport()->width() + 1;
    left_->setVisible(overflow);
    right_->setVisible(overflow);
}

void TFavoritesBar::IconArrived() {
    timerRefreshFav_.stop();
    timerRefreshFav_.start();
}
