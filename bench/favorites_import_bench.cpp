// Imports a bookmark file of many anchors (a browser's export: nested folders, icons as data:
// addresses) into a fresh profile and prints how long parsing and storing take, and then a
// second import of the same file, where every anchor is already a favorite.
//
//   build/bin/favorites_import_bench [anchors]        (default 16000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/FileUtils.h"
#include "store/TDb.h"
#include "store/TFavorites.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    const int anchors = argc > 1 ? std::atoi(argv[1]) : 16000;
    char pattern[] = "/tmp/skr-fav-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = std::string(pattern) + "/";
    std::filesystem::copy_file(GetExecutableDir() + "dat/data.dat", folder + "data.dat");
    const std::string file = folder + "bookmarks.html";
    {
        std::ofstream out(file, std::ios::binary);
        out << "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" "
               "CONTENT=\"text/html; charset=UTF-8\">\n<DL><p>\n";
        for (int i = 0; i < anchors; ++i) {
            if (i % 100 == 0) out << "<DT><H3>文件夹 " << i / 100 << "</H3>\n<DL><p>\n";
            out << "<DT><A HREF=\"https://site" << i % 997 << ".example.com/page/" << i
                << "?a=1&amp;b=2\" ADD_DATE=\"1700000000\" ICON=\"data:image/png;base64,"
                << std::string(600, 'A') << "\">网页 " << i << " &amp; more</A>\n";
            if (i % 100 == 99) out << "</DL><p>\n";
        }
        out << "</DL><p>\n";
    }
    TDb db;
    if (!db.Open(folder + "data.dat")) return 1;
    TFavorites favorites(db);
    std::printf("bookmark file: %d anchors, %.1f MB\n", anchors,
                std::filesystem::file_size(file) / 1048576.0);
    auto start = std::chrono::steady_clock::now();
    TFavImportResult result = favorites.ImportFromFile(file);
    std::printf("first import:  %.0f ms (added %d, skipped %d)\n", MsSince(start), result.added,
                result.skipped);
    start = std::chrono::steady_clock::now();
    result = favorites.ImportFromFile(file);
    std::printf("second import: %.0f ms (added %d, skipped %d)\n", MsSince(start), result.added,
                result.skipped);
    db.Close();
    std::filesystem::remove_all(folder);
    return 0;
}
