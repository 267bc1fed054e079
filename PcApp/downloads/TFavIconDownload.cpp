#include "downloads/TFavIconDownload.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "common/FileUtils.h"
#include "common/Messages.h"
#include "common/THttpClient.h"
#include "common/TMessageTarget.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"

struct TFavIconDownload::TJob {
    std::string iconUrl;
    std::string iconPath;
    bool forTab;
};

struct TFavIconDownload::TState {
    std::mutex lock;
    TMessageTarget* target = nullptr;  // cleared when the owner goes
    struct TRunning {
        int waiters = 0;  // who waits for it: 1 the bar, 2 a tab
        // The icon a page's engine named, when it came while the site's favicon.ico was being
        // tried for the bar: asked for should that fail.
        std::string named;
    };
    // Icon paths being fetched or waiting.
    std::map<std::string, TRunning> running;
    // Icons the bar asked for in vain: a tab's later fetch of one tells the bar too.
    std::set<std::string> barMissing;
    std::deque<TJob> waiting;  // fetches beyond the ones at work
    int workers = 0;
};

namespace {
constexpr size_t kMaxIconBytes = 1024 * 1024;
}  // namespace

std::string& TFavIconDownload::CaFile() {
    static std::string caFile;
    return caFile;
}

TFavIconDownload::TFavIconDownload(TMessageTarget& target) : state_(std::make_shared<TState>()) {
    state_->target = &target;
}

TFavIconDownload::~TFavIconDownload() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->target = nullptr;
}

std::string TFavIconDownload::IconAddress(const std::string& pageUrl, const std::string& iconUrl) {
    const std::string icon = iconUrl.empty() ? GetSiteRoot(pageUrl) + "favicon.ico" : iconUrl;
    return StartsWithNoCase(icon, "http://") || StartsWithNoCase(icon, "https://") ? icon
                                                                                   : std::string();
}

bool TFavIconDownload::FetchIcon(const std::string& url, const std::string& iconPath) {
    const std::string partial = iconPath + ".part";
    THttpClient client;
    THttpRequest request;
    request.url = url;
    request.userAgent = "WyfGetIP";
    request.connectTimeoutMs = 10000;
    request.readTimeoutMs = 15000;
    request.caFile = CaFile();
    request.maxBodyBytes = kMaxIconBytes;
    const THttpResponse response = client.Perform(request);
    if (!response.completed || response.status < 200 || response.status >= 300 ||
        response.body.empty()) {
        return false;
    }
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
        if (!out) {
            std::remove(partial.c_str());
            return false;
        }
    }
    // An icon holds zero bytes; a page that answers with HTML does not.
    if (IsTextOnlyFile(partial) || std::rename(partial.c_str(), iconPath.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

void TFavIconDownload::Request(const std::string& pageUrl, const std::string& iconUrl,
                               const std::string& iconPath, bool forTab) {
    if (LowerAscii(pageUrl) == "about:blank") return;
    const std::string icon = IconAddress(pageUrl, iconUrl);
    if (icon.empty()) return;
    std::lock_guard<std::mutex> guard(state_->lock);
    if (!state_->target) return;
    if (FileExists(iconPath)) {
        state_->target->Post(WM_FAVICON_READY, forTab ? 1 : 0);
        return;
    }
    // A second request for an icon on its way waits for the same fetch, and is told too.
    const int waiter = forTab ? 2 : 1;
    const auto known = state_->running.find(iconPath);
    if (known != state_->running.end()) {
        known->second.waiters |= waiter;
        if (!iconUrl.empty()) known->second.named = icon;
        return;
    }
    state_->running.emplace(iconPath, TState::TRunning{waiter, iconUrl.empty() ? "" : icon});
    // A page with many missing icons (or many tabs at once) queues its fetches behind a few
    // threads instead of starting one each.
    if (state_->workers >= kMaxFetches) {
        state_->waiting.push_back({icon, iconPath, forTab});
        return;
    }
    ++state_->workers;
    std::thread(&TFavIconDownload::Work, state_, TJob{icon, iconPath, forTab}).detach();
}

void TFavIconDownload::Work(std::shared_ptr<TState> state, TJob job) {
    for (;;) {
        const bool found = FetchIcon(job.iconUrl, job.iconPath);
        std::lock_guard<std::mutex> guard(state->lock);
        const auto entry = state->running.find(job.iconPath);
        if (!found && entry != state->running.end() && !entry->second.named.empty() &&
            entry->second.named != job.iconUrl && state->target) {
            job.iconUrl = entry->second.named;
            continue;
        }
        int waiters = entry == state->running.end() ? 0 : entry->second.waiters;
        if (entry != state->running.end()) state->running.erase(entry);
        if (!found && (waiters & 1)) state->barMissing.insert(job.iconPath);
        if (found && state->barMissing.erase(job.iconPath)) waiters |= 1;
        if (found && state->target) {
            if (waiters & 1) state->target->Post(WM_FAVICON_READY, 0);
            if (waiters & 2) state->target->Post(WM_FAVICON_READY, 1);
        }
        if (state->waiting.empty() || !state->target) {
            --state->workers;
            return;
        }
        job = state->waiting.front();
        state->waiting.pop_front();
    }
}
