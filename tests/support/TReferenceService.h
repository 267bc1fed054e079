#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/TTestHttpServer.h"

// A local stand-in for the vendor's web service: the token request with the password grant,
// GetDomain, GetConfig and AddDomain under "api/index.php?s=/Module/Action", each answering
// from a script of replies, and the panel pages whose scripts raise "TALVOR:" dialogs.
class TReferenceService {
public:
    struct TReply {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };
    struct TRequest {
        std::string action;  // "Oauth2/access_token", "GeneralApi/GetConfig", ...
        std::string body;
        std::string contentType;
    };

    // A service that answers every call well (see the default replies in the source).
    TReferenceService();

    // Replies for the next calls of an action, in order; the last one repeats. "%BASE%" in a
    // reply stands for this service's root address.
    void Script(const std::string& action, std::vector<TReply> replies);
    std::vector<TRequest> Requests() const;
    size_t CountOf(const std::string& action) const;

    void Start();
    // On a chosen port; false when it is taken.
    bool StartOn(int port);
    void Stop() { server_.Stop(); }
    int Port() const { return server_.Port(); }
    // The service root as the browser's ServiceBaseUrl: "http://127.0.0.1:<port>/".
    std::string BaseUrl() const { return server_.Url("/"); }

    // Panel pages raise "TALVOR:<target>" by themselves once loaded (tests), and carry a
    // frame of another page (another origin's).
    void SetPanelAutoCommand(const std::string& target);
    void SetPanelFrame(const std::string& url);

    static std::string Reply(const std::string& resultJson, const std::string& code = "\"00000\"");
    static const char* const kToken;

private:
    TReply Next(const std::string& action);

    TTestHttpServer server_;
    mutable std::mutex lock_;
    std::map<std::string, std::deque<TReply>> scripts_;
    std::vector<TRequest> requests_;
    std::string autoTarget_;
    std::string frame_;
};
