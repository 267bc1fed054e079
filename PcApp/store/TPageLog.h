#pragma once

#include <string>
#include <vector>

class TDb;

// One address of the last session.
struct TPageInfo {
    std::string Url;
    int Window = 0;  // which window of the session held the tab, from 0
};

// The addresses of the tabs that were open at the last exit (wb_page_log), in row order.
class TPageLog {
public:
    // Gives an older store the column that says which window a tab was in.
    explicit TPageLog(TDb& db);

    // Adds the addresses in one script, all or none; false (and nothing done) for an empty list.
    bool SaveUrls(const std::vector<TPageInfo>& list);
    // Replaces the whole log in one script, so that a failed save keeps the previous session.
    bool ReplaceUrls(const std::vector<TPageInfo>& list);
    void ClearLog();
    // In window order, each window's tabs in the order they were saved.
    std::vector<TPageInfo> LoadUrls();
    int CountUrls();

private:
    static std::string InsertScript(const std::vector<TPageInfo>& list);
    TDb& db_;
};
