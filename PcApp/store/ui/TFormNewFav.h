#pragma once

#include <string>

#include "store/TFavorites.h"
#include "store/ui/TFavFormDialog.h"

class TDb;

// "新建收藏夹": a new favorite, or one edited by id (the manager) or by address (the bar).
class TFormNewFav : public TFavFormDialog {
public:
    TFormNewFav(QWidget* parent, TFavorites& store, TDb& db);
    // The dialog for changing a favorite: its title and address filled in, "编辑收藏" and
    // "确定" instead of the words for a new one.
    void ForEditing(const QString& title, const QString& url);

    QLineEdit* bsSkinEditWebsiteName;
    QLineEdit* bsSkinEditWebsiteUrl;
    std::string FavId;   // edit this row; after adding, the new row's id
    std::string OldUrl;  // edit every row with this address
    std::string ParentId = TFavorites::kTopLevel;  // the folder a new favorite goes into

private:
    void OkClick() override;
    TDb& db_;
};
