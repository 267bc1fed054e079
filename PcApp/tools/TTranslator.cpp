/*
 * Translates text one line at a time. Run trims each line of the input, skips empty ones and sends
 * each as its own blocking request built by RequestUrl. The decoded reply goes to ParseReply.
 * Cancel, from another thread, sets cancelled_ and aborts whichever client Run has published in
 * client_. Both sides take lock_, which orders a cancel against the start, end and report of each
 * request.
 */
#include "tools/TTranslator.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "common/BoundedJson.h"
#include "common/TAppSettings.h"
#include "common/THttpClient.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"

TTranslator::TTranslator(const TAppSettings& settings)
    : endpoint_(settings.Value("TranslateApiUrl") + "openapi.do"),
      keyFrom_(settings.Value("TranslateKeyFrom")),
      key_(settings.Value("TranslateKey")) {}

std::string TTranslator::RequestUrl(const std::string& line) const {
    return endpoint_ + "?keyfrom=" + EncodeQueryText(keyFrom_) + "&key=" + EncodeQueryText(key_) +
           "&type=data&doctype=json&version=1.1&q=" + EncodeQueryText(line);
}

std::string TTranslator::ParseReply(const std::string& body) {
    const nlohmann::json reply = ParseBoundedJson(body);
    if (reply.is_discarded() || !reply.is_object()) return {};
    auto it = reply.find("translation");
    if (it == reply.end() || !it->is_array() || it->empty() || !(*it)[0].is_string()) return {};
    return (*it)[0].get<std::string>();
}

void TTranslator::Run(const std::string& input,
                      const std::function<void(const std::string&)>& onLine) {
    std::istringstream lines(input);
    for (std::string raw; std::getline(lines, raw);) {
        const std::string line = Trim(raw);
        if (line.empty()) continue;
        THttpClient client;
        THttpRequest request;
        request.url = RequestUrl(line);
        request.connectTimeoutMs = ConnectTimeoutMs;
        request.readTimeoutMs = ReadTimeoutMs;
        request.totalTimeoutMs = TotalTimeoutMs;
        request.maxBodyBytes = 1024 * 1024;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (cancelled_) return;
            client_ = &client;
        }
        const THttpResponse response = client.Perform(request);
        // The lock is held until the end of the iteration, across onLine. So Cancel waits for a
        // report in progress, and no line is reported once Cancel has returned.
        std::lock_guard<std::mutex> guard(lock_);
        client_ = nullptr;
        if (cancelled_) return;
        // A request that did not complete or got an HTTP error status is skipped silently, and the
        // run goes on with the next line.
        if (!response.completed || response.status >= 400) continue;
        const std::string translated = ParseReply(DecodeLegacyText(response.body));
        // A reply without a translation is a failed line: it leaves no gap marker.
        if (!translated.empty()) onLine(translated);
    }
}

void TTranslator::Cancel() {
    std::lock_guard<std::mutex> guard(lock_);
    cancelled_ = true;
    if (client_) client_->Abort();
}
