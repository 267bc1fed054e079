#include "downloads/TFavIconDownload.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <map>
#include <thread>

#include "common/FileUtils.h"
#include "common/Messages.h"
#include "common/THttpClient.h"
#include "common/TMessageTarget.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"

struct TFavIconDownload::TJob {
    std::string pageUrl;
    std::string iconPath;
    bool forTab;
};

struct TFavIconDownload::TState {
    std::mutex lock;
    TMessageTarget* target = nullptr;  // cleared when the owner goes
    // Icon paths being fetched or waiting, each with who waits for it: 1 the bar, 2 a tab.
    std::map<std::string, int> running;
    std::deque<TJob> waiting;          // fetches beyond the ones at work
    int workers = 0;
};

namespace {
constexpr size_t kMaxIconBytes = 1024 * 1024;
// The icon's link sits in the page's head: the start of a page is enough to find it.
constexpr size_t kMaxPageBytes = 256 * 1024;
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

std::vector<std::string> TFavIconDownload::Candidates(const std::string& pageUrl,
                                                      const std::string& html) {
    std::vector<std::string> list;
    auto add = [&list](const std::string& url) {
        for (const auto& known : list)
            if (known == url) return;
        list.push_back(url);
    };
    const std::string linked = ExtractFavIconUrl(pageUrl, html);
    if (!linked.empty()) add(linked);
    add(GetSiteRoot(pageUrl) + "favicon.ico");
    add(GetUrlDirectory(pageUrl) + "favicon.ico");
    add("http://www." + RegistrableDomain(pageUrl) + "/favicon.ico");
    return list;
}

bool TFavIconDownload::TryCandidate(const std::string& url, const std::string& iconPath) {
    const std::string partial = iconPath + ".part";
    THttpClient client;
    THttpRequest request;
    request.url = url;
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

void TFavIconDownload::Request(const std::string& pageUrl, const std::string& iconPath,
                               bool forTab) {
    if (LowerAscii(pageUrl) == "about:blank") return;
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
        known->second |= waiter;
        return;
    }
    state_->running.emplace(iconPath, waiter);
    // A page with many missing icons (or many tabs at once) queues its fetches behind a few
    // threads instead of starting one each.
    if (state_->workers >= kMaxFetches) {
        state_->waiting.push_back({pageUrl, iconPath, forTab});
        return;
    }
    ++state_->workers;
    std::thread(&TFavIconDownload::Work, state_, TJob{pageUrl, iconPath, forTab}).detach();
}

void TFavIconDownload::Work(std::shared_ptr<TState> state, TJob job) {
    for (;;) {
        bool found = false;
        for (const std::string& candidate :
             Candidates(job.pageUrl, FetchUrlText(job.pageUrl, kMaxPageBytes))) {
            if (TryCandidate(candidate, job.iconPath)) {
                found = true;
                break;
            }
        }
        std::lock_guard<std::mutex> guard(state->lock);
        const auto entry = state->running.find(job.iconPath);
        const int waiters = entry == state->running.end() ? 0 : entry->second;
        if (entry != state->running.end()) state->running.erase(entry);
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
