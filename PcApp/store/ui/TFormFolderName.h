#pragma once

#include <string>

#include "store/TFavorites.h"
#include "store/ui/TFavFormDialog.h"

class TDb;

// "新建文件夹" and "重命名文件夹": a favorites folder's name, stored on OK.
class TFormFolderName : public TFavFormDialog {
public:
    TFormFolderName(QWidget* parent, TFavorites& store, TDb& db);
    // Renaming this folder instead of making one.
    void ForRenaming(const std::string& folderId, const QString& name);

    QLineEdit* EditFolderName;
    std::string ParentId = TFavorites::kTopLevel;  // where a new folder goes
    std::string FolderId;                          // the folder renamed, or the one made

private:
    void OkClick() override;
    TDb& db_;
};
