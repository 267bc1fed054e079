/*
 * Lets the user name the current page and pick its folder, then stores it as a new favorite on OK.
 */
#include "store/ui/TFormAddToFav.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"
#include "store/TFavorites.h"
#include "store/ui/FavoritesLogic.h"

TFormAddToFav::TFormAddToFav(QWidget* parent, TFavorites& store, const std::string& title,
                             const std::string& pageUrl)
    : TFavFormDialog(parent, store, "TFormAddToFav", QStringLiteral("添加到收藏夹")),
      PageUrl(pageUrl) {
    bsSkinEditWebsiteName = AddRow(QStringLiteral("网页标题："), "bsSkinEditWebsiteName");
    bsSkinEditWebsiteName->setText(QString::fromStdString(title));
    bsSkinEditFavPath = AddChoice(QStringLiteral("创建位置："), "bsSkinEditFavPath");
    // Each choice carries its folder id as data; the first choice stands for the top level.
    bsSkinEditFavPath->addItem(QStringLiteral("本地收藏夹"),
                               QString::fromLatin1(TFavorites::kTopLevel));
    const QIcon folderIcon = FavoritesLogic::FolderIcon();
    // Folder names are indented three spaces per level of depth: a folder at depth 2 starts with
    // six spaces.
    for (const auto& [folder, depth] : store.Folders())
        bsSkinEditFavPath->addItem(
            folderIcon, QString(depth * 3, QLatin1Char(' ')) + QString::fromStdString(folder.FavName),
            QString::fromStdString(folder.Id));
    LabelAlready = new QLabel(QStringLiteral("★ 此网页已在收藏夹中，再次添加会多一个收藏。"), this);
    LabelAlready->setObjectName(QStringLiteral("LabelAlready"));
    LabelAlready->setStyleSheet(QStringLiteral("color: #b06000;"));
    // The note only warns when the address is already stored; adding it again still goes through.
    LabelAlready->setVisible(store.UrlExists(pageUrl));
    layout_->insertWidget(1, LabelAlready);
    // Ctrl+D then typing names the favorite.
    bsSkinEditWebsiteName->setFocus();
    bsSkinEditWebsiteName->selectAll();
}

void TFormAddToFav::OkClick() {
    if (!Filled(bsSkinEditWebsiteName, QStringLiteral("请输入网页标题！"))) return;
    // The favorite goes into the chosen folder with the user ranking; on failure the dialog stays
    // open with its text, so the user can try again.
    if (store_.Add(bsSkinEditWebsiteName->text().toStdString(), PageUrl,
                   TFavorites::kUserRanking,
                   bsSkinEditFavPath->currentData().toString().toStdString())) {
        accept();
        return;
    }
    ShowMessageBox(QStringLiteral("添加收藏失败！"), MB_OK | MB_ICONWARNING);
}
