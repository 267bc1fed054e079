#pragma once

#include <string>
#include <vector>

#include "store/TDb.h"
#include "store/TFavorites.h"
#include "support/TTempDir.h"

// The stored favorites in display order as "title|address|ranking" rows.
inline std::vector<std::string> FavoriteRows(TFavorites& favorites) {
    favorites.Load();
    std::vector<std::string> rows;
    for (const auto& f : favorites.FavList)
        rows.push_back(f.FavName + "|" + f.FavUrl + "|" + f.Ranking);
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
