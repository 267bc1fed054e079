#pragma once

#include <string>
#include <vector>

struct TFavInfo;
struct THistoryInfo;

// The start page the browser shows without its service (offline): one of its own pages (a file
// of the profile's pages folder, served under the browser's own scheme), with the most visited
// pages and the favorites. Needs no network, so it shows at once in both engines.
class TStartPage {
public:
    explicit TStartPage(const std::string& pagesFolder);

    // The page's address (under the browser's own scheme).
    const std::string& Url() const { return url_; }
    bool IsStartPage(const std::string& address) const { return address == url_; }
    // Writes the page anew; false when the file cannot be written.
    bool Write(const std::vector<THistoryInfo>& mostVisited,
               const std::vector<TFavInfo>& favorites) const;

    static std::string Html(const std::vector<THistoryInfo>& mostVisited,
                            const std::vector<TFavInfo>& favorites);

private:
    std::string file_;
    std::string url_;
};
