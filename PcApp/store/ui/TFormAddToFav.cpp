#include "store/ui/TFormAddToFav.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"
#include "store/TFavorites.h"

TFormAddToFav::TFormAddToFav(QWidget* parent, TFavorites& store, const std::string& title,
                             const std::string& pageUrl)
    : TFavFormDialog(parent, store, "TFormAddToFav", QStringLiteral("添加到收藏夹")),
      PageUrl(pageUrl) {
    bsSkinEditWebsiteName = AddRow(QStringLiteral("网页标题："), "bsSkinEditWebsiteName");
    bsSkinEditWebsiteName->setText(QString::fromStdString(title));
    bsSkinEditFavPath = AddRow(QStringLiteral("创建位置："), "bsSkinEditFavPath");
    bsSkinEditFavPath->setText(QStringLiteral("本地收藏夹"));
    bsSkinEditFavPath->setReadOnly(true);
    LabelAlready = new QLabel(QStringLiteral("★ 此网页已在收藏夹中，再次添加会多一个收藏。"), this);
    LabelAlready->setObjectName(QStringLiteral("LabelAlready"));
    LabelAlready->setStyleSheet(QStringLiteral("color: #b06000;"));
    LabelAlready->setVisible(store.UrlExists(pageUrl));
    layout_->insertWidget(1, LabelAlready);
    // Ctrl+D then typing names the favorite.
    bsSkinEditWebsiteName->setFocus();
    bsSkinEditWebsiteName->selectAll();
}

void TFormAddToFav::OkClick() {
    if (!Filled(bsSkinEditWebsiteName, QStringLiteral("请输入网页标题！"))) return;
    if (store_.Add(bsSkinEditWebsiteName->text().toStdString(), PageUrl,
                   TFavorites::kUserRanking)) {
        accept();
        return;
    }
    ShowMessageBox(QStringLiteral("添加收藏失败！"), MB_OK | MB_ICONWARNING);
}
