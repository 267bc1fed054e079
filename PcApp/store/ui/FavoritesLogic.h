#pragma once

#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/TFavorites.h"

// What the favorites bar, its menu and the favorites windows show and store, without widgets.
namespace FavoritesLogic {

// One entry of the bar and of the favorites menu. Its tag: below the number n of user
// favorites it is the position in FavList, n + i is fixed favorite i.
struct TEntry {
    int tag = 0;
    std::string title;
    std::string url;
    bool fixed = false;
    bool folder = false;  // a folder of the user's: a drop-down menu of its content
};

// The entries in the order the bar shows them: the service's fixed favorites (objects with
// "fav_name" and "fav_url"; anything else in the array is passed over), then the user's
// favorites and folders that are on the bar itself.
std::vector<TEntry> BarEntries(const std::vector<TFavInfo>& favList, const nlohmann::json& fixed);

// How many favorites (not folders) a folder holds, its subfolders' included.
int FavoritesInFolder(const std::vector<TFavInfo>& favList, const std::string& folderId);

// The title, or when it is wider than maxWidth its beginning with "…" after it, that wide
// at most.
QString FitCaption(const QString& title, const std::function<int(const QString&)>& widthOf,
                   int maxWidth = 120);

// A title as a button or menu caption: an "&" is a character there, not the mark of a
// shortcut letter.
QString AsCaption(const QString& title);

// A title fitted to maxWidth pixels of this font (FitCaption) as a caption (AsCaption).
QString FittedCaption(const std::string& title, const QFontMetrics& metrics, int maxWidth);

// The picture of a favorites folder, wherever one is shown.
QIcon FolderIcon();

// Whether a drop at pointerX goes after the target whose left edge and width are given.
bool DropsAfter(int pointerX, int targetLeft, int targetWidth);

// The list after moving entry from to just before or after entry to (the favorites, the bar's
// buttons).
template <typename T>
std::vector<T> Moved(std::vector<T> list, int from, int to, bool after) {
    if (from < 0 || to < 0 || from >= static_cast<int>(list.size()) ||
        to >= static_cast<int>(list.size()) || from == to)
        return list;
    T moving = list[static_cast<size_t>(from)];
    list.insert(list.begin() + (after ? to + 1 : to), moving);
    list.erase(list.begin() + (from < to ? from : from + 1));
    return list;
}

// One batch line per id, in order, giving rankings 1, 2, 3 ...; ids that are not whole numbers
// are left out.
std::string RankingScript(const std::vector<std::string>& ids);

// A site icon file as an 18-pixel image; null when the file is missing or no image.
QPixmap LoadFavIcon(const std::string& path);

// The report of an import, and whether it counts as a success.
QString ImportReport(const TFavImportResult& result);
bool ImportSucceeded(const TFavImportResult& result);

}  // namespace FavoritesLogic
