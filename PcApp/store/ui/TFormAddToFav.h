#pragma once

#include <string>

#include "store/ui/TFavFormDialog.h"

class QComboBox;
class QLabel;

// "添加到收藏夹": the current page as a new favorite, on the bar or in a folder. A page that is
// a favorite already says so; adding it again is still allowed.
class TFormAddToFav : public TFavFormDialog {
public:
    TFormAddToFav(QWidget* parent, TFavorites& store, const std::string& title,
                  const std::string& pageUrl);

    QLineEdit* bsSkinEditWebsiteName;
    QComboBox* bsSkinEditFavPath;  // "创建位置": the bar, then every folder
    QLabel* LabelAlready;  // shown when the page is a favorite already
    std::string PageUrl;

private:
    void OkClick() override;
};
