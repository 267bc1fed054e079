#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/TSqlValue.h"

class TDb;

// One history entry.
struct THistoryInfo {
    std::string Id;
    std::string SiteName;
    std::string SiteUrl;
    int64_t CreateTime = 0;  // Unix seconds of the latest visit
    bool IsClose = false;    // only when recording: the visit is the closing of the tab
};

// The pages the user visited: one row per address per local calendar day.
class THistory {
public:
    // Cheap: only looks whether the search index is complete. Until it is, the search is a
    // plain scan.
    explicit THistory(TDb& db);

    // A profile from before the search index: BuildSearchIndex makes it from the existing rows
    // in short steps, so that a worker can run it while the browser uses the database; stop is
    // asked between steps. True when the index is complete.
    bool NeedsSearchIndex() const;
    bool BuildSearchIndex(const std::function<bool()>& stop = {});

    // Records a visit: a later visit on the same local day moves that day's row forward
    // (keeping the title recorded first), otherwise a new row is added.
    bool Add(const THistoryInfo& info);
    void Clear();
    // The last load of the address failed (no answer, or an error from the server), or no
    // longer: a failed page is no most visited one.
    bool SetFailed(const std::string& url, bool failed);
    bool DeleteById(const std::string& id);
    // At most 6 entries whose address or title contains the text (ASCII case ignored; "%" and "_"
    // act as wildcards), newest row first. Texts of more than 512 characters find nothing;
    // texts the index cannot help with (fewer than three characters, or before the index
    // exists) are looked for among the latest visits only, at most 50,000 of them and for a
    // few milliseconds, so that no search takes long.
    std::vector<THistoryInfo> Search(const std::string& text);
    // Entries whose latest visit lies in [from, to], latest first.
    std::vector<THistoryInfo> GetRange(int64_t from, int64_t to);
    // The time of the latest visit before t (before) or of the earliest after t, 0 when none:
    // where the history window's arrows go next.
    int64_t NearestVisit(int64_t t, bool before);
    // The title last recorded for an address, "" when it was never visited.
    std::string TitleOf(const std::string& url);
    // The addresses visited on most days of the last 30, at most limit of them, each with its
    // latest title; ties go to the latest visit.
    std::vector<THistoryInfo> MostVisited(int limit);
    // At most 10 entries whose latest recording was a tab closing, latest first.
    std::vector<THistoryInfo> GetClosed();

    // The current Unix time; tests set their own clock.
    std::function<int64_t()> Now;

private:
    std::vector<THistoryInfo> Rows(const std::string& sql, const TSqlParams& params);
    // The id of the newest row, 0 without any.
    long long NewestId();
    // At most 6 of the latest `rows` rows up to id top matching the LIKE pattern, newest first.
    std::vector<THistoryInfo> LatestMatches(const std::string& pattern, long long rows,
                                            long long top);
    // The index query (FTS5 phrases) for the rows holding every stretch of the text that is
    // made of trigrams few rows hold, or "" when every trigram of it is common; top is the
    // newest row's id.
    std::string RareStretches(const std::string& text, long long top);

    TDb& db_;
    std::atomic<bool> searchIndex_{false};
};
