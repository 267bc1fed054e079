#include "store/ui/TFormManageFav.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/MessageBoxRules.h"
#include "common/ui/DialogParts.h"
#include "common/ui/MessageBox.h"
#include "store/TDb.h"
#include "store/TFavorites.h"
#include "store/ui/FavoritesLogic.h"
#include "store/ui/TFormNewFav.h"

namespace {

enum TColumn { kTitle = 0, kUrl = 1, kId = 2 };

std::string Text(const QTreeWidgetItem* row, int column) {
    return row->text(column).toStdString();
}

}  // namespace

TFormManageFav::TFormManageFav(QWidget* parent, TFavorites& store, TDb& db,
                               std::function<QIcon(const std::string&)> iconFor)
    : QDialog(parent), store_(store), db_(db), iconFor_(std::move(iconFor)) {
    setObjectName(QStringLiteral("TFormManageFav"));
    setWindowTitle(QStringLiteral("整理收藏夹"));
    resize(820, 480);
    auto* bar = new QToolBar(this);
    auto button = [bar](const QString& caption, const char* name) {
        return AddToolButton(bar, caption, name);
    };
    bsSkinSpeedButtonNew = button(QStringLiteral("新建"), "bsSkinSpeedButtonNew");
    bsSkinSpeedButtonEdit = button(QStringLiteral("编辑"), "bsSkinSpeedButtonEdit");
    bsSkinSpeedButtonDown = button(QStringLiteral("下移"), "bsSkinSpeedButtonDown");
    bsSkinSpeedButtonUp = button(QStringLiteral("上移"), "bsSkinSpeedButtonUp");
    bsSkinSpeedButtonDel = button(QStringLiteral("删除"), "bsSkinSpeedButtonDel");
    bsSkinSpeedButtonUndo = button(QStringLiteral("撤销删除"), "bsSkinSpeedButtonUndo");
    bar->addSeparator();
    bsSkinSpeedButtonImportExport =
        button(QStringLiteral("导入/导出"), "bsSkinSpeedButtonImportExport");

    bsSkinListView1 = new QTreeWidget(this);
    bsSkinListView1->setObjectName(QStringLiteral("bsSkinListView1"));
    bsSkinListView1->setRootIsDecorated(false);
    bsSkinListView1->setUniformRowHeights(true);
    bsSkinListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    bsSkinListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bsSkinListView1->setHeaderLabels(
        {QStringLiteral("标题"), QStringLiteral("网址"), QStringLiteral("ID")});
    bsSkinListView1->setColumnWidth(kTitle, 335);
    bsSkinListView1->setColumnWidth(kUrl, 450);
    bsSkinListView1->setColumnHidden(kId, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(bsSkinListView1, 1);

    FillList();
    if (bsSkinListView1->topLevelItemCount() > 0)
        bsSkinListView1->setCurrentItem(bsSkinListView1->topLevelItem(0));
    UpdateUndo();
    AddWindowKey(this, QKeySequence::Delete, [this] { DelClick(); });
    AddWindowKey(this, QKeySequence::Undo, [this] { UndoClick(); });

    connect(bsSkinSpeedButtonNew, &QToolButton::clicked, this, [this] { NewClick(); });
    connect(bsSkinSpeedButtonEdit, &QToolButton::clicked, this, [this] { EditClick(); });
    connect(bsSkinListView1, &QTreeWidget::itemDoubleClicked, this, [this] { EditClick(); });
    connect(bsSkinSpeedButtonDel, &QToolButton::clicked, this, [this] { DelClick(); });
    connect(bsSkinSpeedButtonUndo, &QToolButton::clicked, this, [this] { UndoClick(); });
    connect(bsSkinSpeedButtonUp, &QToolButton::clicked, this, [this] { MoveClick(-1); });
    connect(bsSkinSpeedButtonDown, &QToolButton::clicked, this, [this] { MoveClick(1); });
    connect(bsSkinSpeedButtonImportExport, &QToolButton::clicked, this, [this] {
        if (ShowImportExport) ShowImportExport();
    });
}

void TFormManageFav::FillList() {
    bsSkinListView1->clear();
    store_.Load();
    for (const TFavInfo& favorite : store_.FavList)
        AddRow(favorite.FavName, favorite.FavUrl, favorite.Id);
}

void TFormManageFav::UpdateUndo() {
    const bool can = store_.CanUndoDelete();
    bsSkinSpeedButtonUndo->setEnabled(can);
    bsSkinSpeedButtonUndo->setToolTip(
        can ? QStringLiteral("撤销删除“%1”（Ctrl+Z）")
                  .arg(QString::fromStdString(store_.UndoDeleteTitle()))
            : QString());
}

QTreeWidgetItem* TFormManageFav::AddRow(const std::string& title, const std::string& url,
                                        const std::string& id) {
    auto* row = new QTreeWidgetItem(
        bsSkinListView1,
        {QString::fromStdString(title), QString::fromStdString(url), QString::fromStdString(id)});
    if (iconFor_) row->setIcon(kTitle, iconFor_(url));
    // A favorite that the rule for addresses refuses (a script, a local file) stays, unopened;
    // the user sees why and may delete or edit it.
    if (!TFavorites::IsWebAddress(url)) {
        const QString why = QStringLiteral("出于安全考虑，这个收藏不会被打开：它不是网页地址。");
        for (int column : {kTitle, kUrl}) {
            row->setForeground(column, QColor(0xB7, 0x1C, 0x1C));
            row->setToolTip(column, why);
        }
    }
    return row;
}

void TFormManageFav::NewClick() {
    TFormNewFav dialog(this, store_, db_);
    if (dialog.exec() != QDialog::Accepted) return;
    Changed = true;
    bsSkinListView1->setCurrentItem(AddRow(dialog.bsSkinEditWebsiteName->text().toStdString(),
                                           dialog.bsSkinEditWebsiteUrl->text().toStdString(),
                                           dialog.FavId));
}

void TFormManageFav::EditClick() {
    QTreeWidgetItem* row = bsSkinListView1->currentItem();
    if (!row) return;
    TFormNewFav dialog(this, store_, db_);
    dialog.ForEditing(row->text(kTitle), row->text(kUrl));
    dialog.FavId = Text(row, kId);
    if (dialog.exec() != QDialog::Accepted) return;
    Changed = true;
    row->setText(kTitle, dialog.bsSkinEditWebsiteName->text());
    row->setText(kUrl, dialog.bsSkinEditWebsiteUrl->text());
}

void TFormManageFav::DelClick() {
    QTreeWidgetItem* row = bsSkinListView1->currentItem();
    if (!row) return;
    if (!store_.DeleteById(Text(row, kId))) {
        ShowMessageBox(QStringLiteral("删除失败！"), MB_OK | MB_ICONWARNING);
        return;
    }
    Changed = true;
    const int index = bsSkinListView1->indexOfTopLevelItem(row);
    delete row;
    const int count = bsSkinListView1->topLevelItemCount();
    if (count > 0)
        bsSkinListView1->setCurrentItem(bsSkinListView1->topLevelItem(std::min(index, count - 1)));
    UpdateUndo();
}

void TFormManageFav::UndoClick() {
    const std::vector<std::string> ids = store_.UndoDelete();
    if (ids.empty()) return;
    Changed = true;
    FillList();
    for (int i = 0; i < bsSkinListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = bsSkinListView1->topLevelItem(i);
        if (Text(row, kId) == ids.front()) bsSkinListView1->setCurrentItem(row);
    }
    UpdateUndo();
}

void TFormManageFav::MoveClick(int step) {
    QTreeWidgetItem* row = bsSkinListView1->currentItem();
    if (!row) return;
    const int index = bsSkinListView1->indexOfTopLevelItem(row);
    const int to = index + step;
    if (to < 0 || to >= bsSkinListView1->topLevelItemCount()) return;
    Changed = true;
    bsSkinListView1->takeTopLevelItem(index);
    bsSkinListView1->insertTopLevelItem(to, row);
    bsSkinListView1->setCurrentItem(row);
    SaveOrder();
}

void TFormManageFav::SaveOrder() {
    std::vector<std::string> ids;
    for (int i = 0; i < bsSkinListView1->topLevelItemCount(); ++i)
        ids.push_back(Text(bsSkinListView1->topLevelItem(i), kId));
    if (!db_.ExecuteBatch(FavoritesLogic::RankingScript(ids)))
        ShowMessageBox(QStringLiteral("信息保存失败！"), MB_OK | MB_ICONWARNING);
}
