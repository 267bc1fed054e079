// Imports bookmark files of many anchors (a browser's export: nested folders, icons as data:
// addresses) into fresh profiles and prints how long parsing and storing take (also per 100,000
// anchors, which stays the same while the time grows linearly), a second import of the same
// file, where every anchor is already a favorite, and the peak memory of each run.
//
//   build/bin/favorites_import_bench [anchors...]        (default 16000 128000 1000000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/FileUtils.h"
#include "store/TDb.h"
#include "store/TFavorites.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One import run in a process of its own, so that its peak memory is its own.
int Run(int anchors) {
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
                << "?a=1&amp;b=2\" ADD_DATE=\"1700000000\"";
            // Every 64th carries its icon, so that a million anchors stay under the size cap.
            if (i % 64 == 0)
                out << " ICON=\"data:image/png;base64," << std::string(600, 'A') << "\"";
            out << ">网页 " << i << " &amp; more</A>\n";
            if (i % 100 == 99) out << "</DL><p>\n";
        }
        out << "</DL><p>\n";
    }
    TDb db;
    if (!db.Open(folder + "data.dat")) return 1;
    TFavorites favorites(db);
    const double megabytes = std::filesystem::file_size(file) / 1048576.0;
    auto start = std::chrono::steady_clock::now();
    TFavImportResult result = favorites.ImportFromFile(file);
    const double first = MsSince(start);
    start = std::chrono::steady_clock::now();
    TFavImportResult again = favorites.ImportFromFile(file);
    const double second = MsSince(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%9d %9.1f %10.0f %12.0f %10.0f %8d %8d %s\n", anchors, megabytes, first,
                first * 100000.0 / anchors, second, result.added, again.skipped,
                result.tooLarge ? "(over the size cap)" : "");
    std::printf("          peak memory of the run: %.0f MB\n", usage.ru_maxrss / 1024.0);
    db.Close();
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {16000, 128000, 1000000};
    std::printf("%9s %9s %10s %12s %10s %8s %8s\n", "anchors", "MB", "first ms", "ms/100k",
                "again ms", "added", "skipped");
    for (const int anchors : sizes) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) return Run(anchors);
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}
