/*
 * A dialog with a title field and an address field that either adds a favorite or updates an
 * existing one. OkClick picks the mode from FavId and OldUrl; on success it accepts, and on
 * failure it warns and stays open.
 */
#include "store/ui/TFormNewFav.h"

#include <QLineEdit>
#include <QPushButton>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"
#include "store/TDb.h"
#include "store/TFavorites.h"

TFormNewFav::TFormNewFav(QWidget* parent, TFavorites& store, TDb& db)
    : TFavFormDialog(parent, store, "TFormNewFav", QStringLiteral("新建收藏夹")), db_(db) {
    bsSkinEditWebsiteName = AddRow(QStringLiteral("网页标题："), "bsSkinEditWebsiteName");
    bsSkinEditWebsiteUrl = AddRow(QStringLiteral("网页地址："), "bsSkinEditWebsiteUrl");
}

// Changes only the wording and the fields; whether OK updates or adds still depends on the FavId
// or OldUrl that the caller sets.
void TFormNewFav::ForEditing(const QString& title, const QString& url) {
    setWindowTitle(QStringLiteral("编辑收藏"));
    bsSkinEditWebsiteName->setText(title);
    bsSkinEditWebsiteUrl->setText(url);
    bsSkinButtonOK->setText(QStringLiteral("确定"));
}

void TFormNewFav::OkClick() {
    // The address is trimmed and written back before the empty check, so an address of only spaces
    // counts as empty. The title is not trimmed.
    bsSkinEditWebsiteUrl->setText(bsSkinEditWebsiteUrl->text().trimmed());
    if (!Filled(bsSkinEditWebsiteName, QStringLiteral("请输入网页标题！")) ||
        !Filled(bsSkinEditWebsiteUrl, QStringLiteral("请输入网页地址！")))
        return;
    const std::string title = bsSkinEditWebsiteName->text().toStdString();
    const std::string url = bsSkinEditWebsiteUrl->text().toStdString();
    bool stored;
    // FavId takes precedence over OldUrl; when both are empty the favorite is added under
    // ParentId.
    if (!FavId.empty()) {
        stored = store_.UpdateById(FavId, title, url);
    } else if (!OldUrl.empty()) {
        stored = store_.UpdateByUrl(title, OldUrl, url);
    } else {
        stored = store_.Add(title, url, TFavorites::kUserRanking, ParentId);
        // LastInsertId is read right after a successful Add, so FavId holds the new row's id when
        // the caller reads it after accept.
        if (stored) FavId = std::to_string(db_.LastInsertId());
    }
    if (stored) {
        accept();
        return;
    }
    // A failed add leaves FavId empty, because it is set only on success, so the message still
    // says that adding failed.
    const bool adding = FavId.empty() && OldUrl.empty();
    ShowMessageBox(adding ? QStringLiteral("添加收藏失败！") : QStringLiteral("修改收藏失败！"),
                   MB_OK | MB_ICONWARNING);
}
