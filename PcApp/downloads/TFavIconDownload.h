#pragma once

#include <memory>
#include <string>

class TMessageTarget;

// Fetches site icons into the icon folder, at most kMaxFetches at a time on threads of their
// own, and posts WM_FAVICON_READY (param = the for-tab flag) to the target when one is there.
class TFavIconDownload {
public:
    static constexpr int kMaxFetches = 4;

    explicit TFavIconDownload(TMessageTarget& target);
    // Running fetches finish on their own but post nothing more.
    ~TFavIconDownload();

    // Posts at once when the icon file exists; otherwise starts a fetch, unless one for the
    // same icon file is already running, which then posts for this request as well. Nothing
    // for "about:blank". The page is never read again: iconUrl is the icon the engine names
    // for it, and without one the site root's favicon.ico is asked for; one request either way
    // (an icon an engine names while that guess runs for the bar follows if the guess fails).
    void Request(const std::string& pageUrl, const std::string& iconUrl,
                 const std::string& iconPath, bool forTab);

    // The one address asked for a page's icon (http or https only), or "" for none.
    static std::string IconAddress(const std::string& pageUrl, const std::string& iconUrl);
    // Downloads the icon to the icon path; an answer that is not an icon (an HTML error page,
    // an empty body) is removed, never left where it would pass for a cached icon.
    static bool FetchIcon(const std::string& url, const std::string& iconPath);

    // A certificate to trust instead of the system store (tests).
    static std::string& CaFile();

private:
    struct TJob;
    struct TState;
    static void Work(std::shared_ptr<TState> state, TJob job);
    std::shared_ptr<TState> state_;
};
