#pragma once

#include <string>
#include <vector>

struct TFavInfo;
struct THistoryInfo;

// The start page the browser shows without its service (offline): a page of its own, read
// from a file of the profile, with the most visited pages and the favorites. Needs no
// network, so it shows at once in both engines.
class TStartPage {
public:
    explicit TStartPage(std::string file);

    // The page's address (a file address).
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
