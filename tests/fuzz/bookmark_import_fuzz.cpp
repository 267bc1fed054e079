// libFuzzer target for the bookmark import: the file may be anything a user picks (another
// browser's export, a web page, a binary). Parsing and importing must end with a report, never
// crash, and never store a non-web address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/FileUtils.h"
#include "store/BookmarkHtml.h"
#include "store/TDb.h"
#include "store/TFavorites.h"

namespace {

struct TProfileOnce {
    std::string folder;
    TDb db;
    TProfileOnce() {
        char pattern[] = "/tmp/skr-fav-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        folder = std::string(pattern) + "/";
        std::filesystem::copy_file(GetExecutableDir() + "dat/data.dat", folder + "data.dat");
        if (!db.Open(folder + "data.dat")) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TProfileOnce profile;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    DeclaredMetaCharset(bytes);
    ScanBookmarkHtml(bytes, [](const TBookmarkItem&) {});

    const std::string file = profile.folder + "input.html";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    TFavorites favorites(profile.db);
    const TFavImportResult result = favorites.ImportFromFile(file);
    if (!result.ok) std::abort();
    favorites.Load();
    // Folders are rows without an address; every other row must be a web address.
    for (const TFavInfo& favorite : favorites.FavList)
        if (!favorite.IsFolder && !TFavorites::IsWebAddress(favorite.FavUrl)) std::abort();
    profile.db.Execute("DELETE FROM wb_fav");
    return 0;
}
