/*
 * Builds one popup menu and reuses it for every bar button. Each action is wired through Add to
 * act on tag_, the tag that Show stored last. Show enables the actions for that entry and runs the
 * menu modally. Entry data, ownership and the effect of each action come from the hooks. Only the
 * undo action talks to the store directly, through UndoDelete, CanUndoDelete and UndoDeleteTitle.
 */
#include "store/ui/TFavoriteButtonMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include "store/TFavorites.h"

TFavoriteButtonMenu::TFavoriteButtonMenu(QWidget* parent, TFavorites& store, THooks hooks)
    : QObject(parent), store_(store), hooks_(std::move(hooks)), menu_(new QMenu(parent)) {
    menu_->setObjectName(QStringLiteral("bsSkinPopupMenuFav"));
    // The address is read through the entry hook at click time; cut copies it first and only then
    // removes the entry.
    auto copy = [this](int tag) {
        QApplication::clipboard()->setText(QString::fromStdString(hooks_.entry(tag).url));
    };
    Add(QStringLiteral("剪切"), "NCutUrl", [this, copy](int tag) {
        copy(tag);
        hooks_.remove(tag);
    });
    Add(QStringLiteral("复制"), "NCopyUrl", copy);
    Add(QStringLiteral("删除"), "NDelFav", [this](int tag) { hooks_.remove(tag); });
    Add(QStringLiteral("编辑"), "NEditFav", [this](int tag) { hooks_.edit(tag); });
    // A deletion (or cut) on the bar or in the manager comes back, for the run.
    undo_ = menu_->addAction(QStringLiteral("撤销删除"), this, [this] {
        // Only a non-empty result from UndoDelete calls undone, so a failed undo leaves the owner
        // untouched.
        if (!store_.UndoDelete().empty()) hooks_.undone();
    });
    undo_->setObjectName(QStringLiteral("NUndoDelFav"));
    menu_->addSeparator();
    Add(QStringLiteral("在新标签页打开"), "NOpenFavNewTab", [this](int tag) { hooks_.open(tag); });
    Add(QStringLiteral("在新窗口打开"), "NOpenFavNewWin", [this](int tag) {
        // openNewWindow may be unset, and then this action does nothing.
        if (hooks_.openNewWindow) hooks_.openNewWindow(hooks_.entry(tag).url);
    });
}

void TFavoriteButtonMenu::Add(const QString& caption, const char* name,
                              std::function<void(int)> act) {
    QAction* action = menu_->addAction(caption, this, [this, act] {
        // tag_ starts at -1, so an action fired before any Show does nothing.
        if (tag_ >= 0) act(tag_);
    });
    action->setObjectName(QString::fromLatin1(name));
}

void TFavoriteButtonMenu::Show(int tag, const QPoint& globalPos) {
    tag_ = tag;
    const bool own = hooks_.own(tag);
    const bool folder = hooks_.entry(tag).folder;
    auto enable = [this](const char* name, bool on) {
        menu_->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(on);
    };
    // Cut needs an own entry that is not a folder, while delete and edit need only ownership, so
    // an own folder can be deleted or edited but not cut.
    enable("NCutUrl", own && !folder);
    enable("NDelFav", own);
    enable("NEditFav", own);
    for (const char* name : {"NCopyUrl", "NOpenFavNewTab", "NOpenFavNewWin"}) enable(name, !folder);
    undo_->setEnabled(store_.CanUndoDelete());
    // The deleted title is fitted to 200 pixels in the menu's font before it goes into the
    // caption.
    const QString undone =
        FavoritesLogic::FittedCaption(store_.UndoDeleteTitle(), QFontMetrics(menu_->font()), 200);
    undo_->setText(store_.CanUndoDelete() ? QStringLiteral("撤销删除“%1”").arg(undone)
                                          : QStringLiteral("撤销删除"));
    // exec blocks until the menu closes, so the chosen action runs before Show returns.
    menu_->exec(globalPos);
}
