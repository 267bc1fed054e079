// Builds a history of many rows in a temporary profile and prints the median and 95th
// percentile latency of the address-bar search (a fixed list of texts: common, rare, none, one
// and two characters, Chinese, 512 characters) beside a plain scan of the table, and of
// recording a visit (new row, same-day update).
//
//   build/bin/history_bench [rows]        (default 1000000)
#include <QGuiApplication>
#include <QIcon>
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
#include "store/ui/THistoryListModel.h"

namespace {

// Each run's time, shortest first.
std::vector<double> TimesMs(int runs, const std::function<void(int)>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body(i);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times;
}

double MedianMs(int runs, const std::function<void(int)>& body) {
    const std::vector<double> times = TimesMs(runs, body);
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
    // A profile from before the search index: the table is filled without it.
    db.ExecuteBatch(
        "DROP TRIGGER wb_history_text_ai;\nDROP TRIGGER wb_history_text_ad;\n"
        "DROP TRIGGER wb_history_text_au;\nDROP TABLE wb_history_text;");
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
    std::printf("opening the profile without its index (UI thread): %.1f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
    // The worker's build, and the longest step, which is the longest the UI thread can wait
    // for the database meanwhile.
    start = std::chrono::steady_clock::now();
    auto last = start;
    double longestStep = 0;
    history.BuildSearchIndex([&] {
        const auto now = std::chrono::steady_clock::now();
        longestStep =
            std::max(longestStep, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        return false;
    });
    std::printf(
        "building the search index on the worker: %.0f ms (longest step %.0f ms)\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        longestStep);

    // The history window's first page: the latest two days read and handed to its list model.
    const int64_t latest = 1600000000 + rows * 30;
    THistoryListModel model(folder, QIcon(), nullptr);
    size_t shown = 0;
    const double firstPage = MedianMs(5, [&](int) {
        auto list = history.GetRange(latest - 2 * 86400, latest);
        shown = list.size();
        model.SetRows(std::move(list));
        for (int row = 0; row < std::min(model.rowCount(), 30); ++row)
            for (int column = 0; column < THistoryListModel::kColumns; ++column)
                model.data(model.index(row, column), Qt::DisplayRole);
    });
    std::printf("history window, first page (%zu rows of two days): %.1f ms\n", shown, firstPage);

    // The address bar searches on every key: each text of the list is timed 41 times, and the
    // 95th percentile is what a user typing meets at worst but rarely.
    const std::string rare = "page/" + std::to_string(rows * 7 / 10) + "?";
    const std::string sparseSite =
        "site4999.example.com/page/" + std::to_string(rows * 3 / 10).substr(0, 2);
    std::string longText;
    while (longText.size() < 512) longText += "example.com/page/";
    longText.resize(512);
    const struct {
        const char* name;
        std::string text;
    } searches[] = {{"common text", "example.com"},
                    {"rare text", rare},
                    {"rare site", sparseSite},
                    {"title", "Title " + std::to_string(rows / 3)},
                    {"no match", "no-such-site"},
                    {"one char", "q"},
                    {"two chars", "zq"},
                    {"Chinese", "新闻"},
                    {"Chinese 4", "北京新闻"},
                    {"512 chars", longText}};
    std::printf("\n%-12s %10s %10s %15s\n", "Search", "median", "p95 (ms)", "plain scan (ms)");
    for (const auto& s : searches) {
        size_t found = 0;
        const auto times = TimesMs(41, [&](int) { found = history.Search(s.text).size(); });
        const double plain = MedianMs(3, [&](int) {
            db.Query("SELECT * FROM wb_history WHERE site_url LIKE ? ORDER BY id DESC LIMIT 0, 6",
                     {"%" + s.text + "%"});
        });
        std::printf("%-12s %10.3f %10.3f %15.3f   (%zu found)\n", s.name, times[times.size() / 2],
                    times[times.size() * 95 / 100], plain, found);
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
