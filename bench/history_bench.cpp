// Builds a history of many rows in a temporary profile and prints the median latency of the
// address-bar search (common, rare and missing texts) with the search index and with a plain
// scan of the table, and of recording a visit (new row, same-day update).
//
//   build/bin/history_bench [rows]        (default 1000000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/FileUtils.h"
#include "store/TDb.h"
#include "store/THistory.h"

namespace {

double MedianMs(int runs, const std::function<void(int)>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body(i);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    char pattern[] = "/tmp/skr-history-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = std::string(pattern) + "/";
    const std::string path = folder + "data.dat";
    std::filesystem::copy_file(GetExecutableDir() + "dat/data.dat", path);

    TDb db;
    if (!db.Open(path)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    std::printf("history rows: %ld\n", rows);
    auto start = std::chrono::steady_clock::now();
    db.Execute(
        "INSERT INTO wb_history (site_name, site_url, create_time, isclose) "
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
        "SELECT 'Title ' || x, 'http://www.site' || (x % 5000) || '.example.com/page/' || x || "
        "'?ref=' || "
        "lower(hex(randomblob(3))), 1600000000 + x * 30, x % 50 = 0 FROM n",
        {rows});
    std::printf("filling the table: %.0f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());

    start = std::chrono::steady_clock::now();
    THistory history(db);
    std::printf("building the search index (first open only): %.0f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());

    const std::string rare = "page/" + std::to_string(rows * 7 / 10) + "?";
    const struct {
        const char* name;
        std::string text;
    } searches[] = {{"common text", "example.com"},
                    {"rare text", rare},
                    {"no match", "no-such-site"},
                    {"short text", "zq"}};
    std::printf("\n%-12s %14s %14s\n", "Search", "indexed (ms)", "plain scan (ms)");
    for (const auto& s : searches) {
        size_t found = 0;
        const double indexed = MedianMs(15, [&](int) { found = history.Search(s.text).size(); });
        const double plain = MedianMs(5, [&](int) {
            db.Query("SELECT * FROM wb_history WHERE site_url LIKE ? ORDER BY id DESC LIMIT 0, 6",
                     {"%" + s.text + "%"});
        });
        std::printf("%-12s %14.3f %14.3f   (%zu found)\n", s.name, indexed, plain, found);
    }

    int64_t now = 1600000000 + rows * 30 + 3600;
    history.Now = [&] { return now; };
    const double added = MedianMs(51, [&](int i) {
        ++now;
        history.Add({"", "new", "http://new.example/" + std::to_string(i), 0, false});
    });
    const double updated = MedianMs(51, [&](int) {
        ++now;
        history.Add({"", "again", "http://new.example/0", 0, false});
    });
    std::printf("\nAdd, new row: %.3f ms\nAdd, same-day update: %.3f ms\n", added, updated);
    db.Close();
    std::filesystem::remove_all(folder);
    return 0;
}
