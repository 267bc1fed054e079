#pragma once

#include <QDialog>
#include <functional>

#include "store/TFavorites.h"

class QLabel;
class QProgressBar;
class QPushButton;

// "导入/导出收藏夹": the favorites to and from a bookmark file. The import runs on a worker
// with a busy bar, so a large file never freezes the window; its report says what was added,
// skipped and not stored.
class TFormImportExportFav : public QDialog {
public:
    TFormImportExportFav(QWidget* parent, TFavorites& store);
    ~TFormImportExportFav() override;

    QLabel* LabelManageFav;
    QPushButton* bsSkinButtonExport;
    QPushButton* bsSkinButtonImport;
    QProgressBar* ProgressImport;

    // Set when opened from the main window: the favorites bar is rebuilt after an import, and
    // the link opens the manager. Unset when opened from the manager.
    std::function<void()> Imported;
    std::function<void()> ShowManager;
    // The file dialogs; tests answer them without a desktop.
    std::function<QString()> ChooseOpenFile;
    std::function<QString()> ChooseSaveFile;

    void ExportClick();
    void ImportClick();
    bool Importing() const;

private:
    void ImportDone(const TFavImportResult& result);

    TFavorites& store_;
    struct TWorker;
    std::unique_ptr<TWorker> worker_;
};
