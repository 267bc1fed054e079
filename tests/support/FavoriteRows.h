#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/TDb.h"
#include "store/TFavorites.h"
#include "support/TTempDir.h"

// The stored favorites in display order as "title|address|ranking" rows, a folder's content
// after the folder with the folder path before the title ("工作/内部维基|...") and a folder as
// "path/name/||ranking".
inline std::vector<std::string> FavoriteRows(TFavorites& favorites) {
    favorites.Load();
    const auto children = TFavorites::Children(favorites.FavList);
    std::vector<std::string> rows;
    std::function<void(const std::string&, const std::string&)> walk =
        [&](const std::string& parent, const std::string& path) {
            const auto it = children.find(parent);
            if (it == children.end()) return;
            for (size_t i : it->second) {
                const TFavInfo& f = favorites.FavList[i];
                const std::string name = path + f.FavName + (f.IsFolder ? "/" : "");
                rows.push_back(name + "|" + f.FavUrl + "|" + f.Ranking);
                if (f.IsFolder) walk(f.Id, name);
            }
        };
    walk(TFavorites::kTopLevel, "");
    return rows;
}

// A favorites store over a fresh copy of the shipped database.
struct TFreshFavorites {
    TTempDir dir;
    TDb db;
    TFavorites favorites{db};
    TFreshFavorites() { db.Open(dir.CopyShippedDatabase()); }
    // Imports a bookmark file of these bytes.
    TFavImportResult Import(const std::string& bytes) {
        dir.WriteFile("import.html", bytes);
        return favorites.ImportFromFile(dir.File("import.html"));
    }
};
