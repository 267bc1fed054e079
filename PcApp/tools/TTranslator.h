#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TAppSettings;
class THttpClient;

// The translation run: each non-empty line of the input is sent on its own to the translation
// service and each translated line is reported, in input order. Failed lines are skipped.
class TTranslator {
public:
    explicit TTranslator(const TAppSettings& settings);

    // The request address for one line.
    std::string RequestUrl(const std::string& line) const;
    // The translation in a reply ("translation"[0]); "" when the reply has none.
    static std::string ParseReply(const std::string& body);

    // Blocking; call on a worker. onLine is called on that worker for each translated line,
    // never after Cancel() has returned.
    void Run(const std::string& input, const std::function<void(const std::string&)>& onLine);
    // Ends the run: the request in flight is cut and nothing more is reported.
    void Cancel();

    long ConnectTimeoutMs = 10000;
    long ReadTimeoutMs = 20000;
    // A trickling reply would keep the button disabled for ever.
    long TotalTimeoutMs = 30000;

private:
    std::string endpoint_;
    std::string keyFrom_;
    std::string key_;
    std::mutex lock_;
    bool cancelled_ = false;
    THttpClient* client_ = nullptr;
};
