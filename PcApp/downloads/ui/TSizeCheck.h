#pragma once

#include <QNetworkAccessManager>
#include <functional>
#include <string>
#include <vector>

#include "downloads/TDownloadOffer.h"

// Asks the server for an offered file's size (HEAD) while the new-download dialog shows. The
// offer's headers carry the page's cookies and sign-in for the offer's own host: redirects are
// followed here, one by one, and a request to another host goes without them.
class TSizeCheck {
public:
    // The headers a request to `to` may carry of those meant for `from`: all of them on the
    // same host (port included), none that sign in (Cookie, Authorization) on another.
    static std::vector<std::string> HeadersFor(const std::string& from, const std::string& to,
                                               const std::vector<std::string>& headers);

    // Starts the check; known gets the length once a server names one (never when none does).
    TSizeCheck(const TDownloadOffer& offer, std::function<void(int64_t)> known);

private:
    void Ask(const std::string& url, int redirectsLeft);

    QNetworkAccessManager network_;
    TDownloadOffer offer_;
    std::function<void(int64_t)> known_;
};
