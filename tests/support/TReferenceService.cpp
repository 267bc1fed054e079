/*
 * Runs a scripted fake of the service on a TTestHttpServer. POSTs to /api/index.php take the
 * action from parameter s and log it with its body and content type. They answer with the action's
 * next scripted reply, after its delay, with %BASE% replaced by the server root the client
 * addressed. GETs to /home/index.php serve a panel page titled by s, optionally with a frame and a
 * delayed dialog script; a regex route serves five plain pages. lock_ guards the scripts, the log
 * and the panel settings, because handlers run on server threads while tests call the setters.
 */
#include "support/TReferenceService.h"

#include <chrono>
#include <thread>

// The token the default token reply hands out.
const char* const TReferenceService::kToken = "ref-token-0001";

namespace {

// %TITLE% and %TARGET% are filled per request. The "open" link raises "TALVOR:" followed by the
// target, while the "plain" link raises a lower-case text that does not start with that prefix.
const char kPanelPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%TITLE%</title></head>
<body><h3>%TITLE%</h3>
<p><a href="#" id="open" onclick="alert('TALVOR:%TARGET%'); return false;">打开 %TARGET%</a></p>
<p><a href="#" id="plain" onclick="alert('talvor: not a command'); return false;">普通对话框</a></p>
</body></html>)";

// Every occurrence is replaced, and the search resumes after the inserted value, so a value
// containing the key cannot loop: Fill("a%X%b%X%", "%X%", "1") gives "a1b1".
std::string Fill(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

}  // namespace

// The code is inserted as raw JSON text, so a string code must arrive with its quotes.
std::string TReferenceService::Reply(const std::string& resultJson, const std::string& code) {
    return "{\"code\":" + code + ",\"msg\":\"ok\",\"result\":" + resultJson + "}";
}

// Each default script has a single reply, which Next then repeats for every call.
TReferenceService::TReferenceService() {
    Script("Oauth2/access_token",
           {{200, std::string("{\"access_token\":\"") + kToken +
                      "\",\"refresh_token\":\"ref-refresh\",\"expires_in\":7200}"}});
    Script(
        "GeneralApi/GetDomain",
        {{200,
          Reply(R"({"Safe":[{"domain":"http://www.safe.example.com/about","name":"安全示例公司"}],)"
                R"("UnSafe":["http://danger.example.net/"]})")}});
    // The value under "2" is a JSON string holding escaped JSON. Fill works on raw text, so the
    // %BASE% inside it is replaced too.
    Script("GeneralApi/GetConfig",
           {{200, Reply(R"({"3":"%BASE%start","5":"%BASE%game","4":"示例热词",)"
                        R"("6":"%BASE%hot","2":"{\"name\":\"今日特卖\",\"url\":\"%BASE%sale\"}",)"
                        R"("fav_fix":[{"fav_name":"示例","fav_url":"%BASE%fav"}],)"
                        R"("domain":[{"domain":"http://ie-only.example.org/path"}]})")}});
    Script("GeneralApi/AddDomain", {{200, Reply("true")}});

    server_.Routes().Post(
        "/api/index.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::string action = req.get_param_value("s");
            // "/Oauth2/access_token" and "Oauth2/access_token" name the same script.
            if (!action.empty() && action[0] == '/') action.erase(0, 1);
            {
                std::lock_guard<std::mutex> guard(lock_);
                // The call is logged before its reply is chosen, so unscripted and failing calls
                // still count in Requests and CountOf.
                requests_.push_back({action, req.body, req.get_header_value("Content-Type")});
            }
            const TReply reply = Next(action);
            // The delay runs on the server's thread outside lock_, so other requests are answered
            // meanwhile.
            if (reply.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            res.status = reply.status;
            // Addresses in the replies point back at this service, whatever its port.
            const std::string base = "http://" + req.get_header_value("Host") + "/";
            res.set_content(Fill(reply.body, "%BASE%", base), "application/json; charset=utf-8");
        });
    server_.Routes().Get(
        "/home/index.php", [this](const httplib::Request& req, httplib::Response& res) {
            // When s matches several markers the last check wins; with none, the generic title
            // stays.
            const std::string page = req.get_param_value("s");
            std::string title = "服务页面";
            if (page.find("/Courier/") != std::string::npos) title = "快递查询";
            if (page.find("/NetBank/") != std::string::npos) title = "安全网银";
            if (page.find("/Software/") != std::string::npos) title = "软件市场";
            const std::string target = "http://" + req.get_header_value("Host") + "/start";
            std::string html = Fill(Fill(kPanelPage, "%TITLE%", title), "%TARGET%", target);
            // The lock is held from here on to read frame_ and autoTarget_ together.
            std::lock_guard<std::mutex> guard(lock_);
            std::string extra;
            if (!frame_.empty()) extra += "<iframe src=\"" + frame_ + "\"></iframe>";
            if (!autoTarget_.empty()) {
                // The script raises the dialog 900 ms after the page runs it.
                extra += "<script>setTimeout(function(){alert('TALVOR:" + autoTarget_ +
                         "');}, 900);</script>";
            }
            // The extras go before </body>, which appears once in the page.
            html = Fill(html, "</body>", extra + "</body>");
            res.set_content(html, "text/html; charset=utf-8");
        });
    // The pages the default configuration names: start page, game, promoted word, sale, favorite.
    server_.Routes().Get(
        R"(/(start|game|hot|sale|fav))", [](const httplib::Request& req, httplib::Response& res) {
            static const std::map<std::string, std::string> titles = {{"start", "起始页"},
                                                                      {"game", "游戏大厅"},
                                                                      {"hot", "热词新闻"},
                                                                      {"sale", "今日特卖"},
                                                                      {"fav", "示例收藏"}};
            // The route's pattern admits only these five names, so at() finds each one.
            const std::string title = titles.at(req.matches[1].str());
            res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                "</title></head><body><h1>" + title +
                                "</h1><p>参考服务的页面。</p></body></html>",
                            "text/html; charset=utf-8");
        });
}

void TReferenceService::SetPanelAutoCommand(const std::string& target) {
    std::lock_guard<std::mutex> guard(lock_);
    // An empty target turns the automatic dialog off; SetPanelFrame treats an empty address the
    // same way.
    autoTarget_ = target;
}

void TReferenceService::SetPanelFrame(const std::string& url) {
    std::lock_guard<std::mutex> guard(lock_);
    frame_ = url;
}

void TReferenceService::Script(const std::string& action, std::vector<TReply> replies) {
    std::lock_guard<std::mutex> guard(lock_);
    // This replaces any earlier script for the action outright. An empty list makes Next answer
    // 404.
    scripts_[action] = std::deque<TReply>(replies.begin(), replies.end());
}

// Scripting {A, B} answers A, then B, then B for every later call, because the last reply is never
// popped. An unknown action gets a 404 with an error body.
TReferenceService::TReply TReferenceService::Next(const std::string& action) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = scripts_.find(action);
    if (it == scripts_.end() || it->second.empty())
        return {404, "{\"code\":\"40400\",\"msg\":\"no such action\"}"};
    TReply reply = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    return reply;
}

std::vector<TReferenceService::TRequest> TReferenceService::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    // A copy is returned, so the caller reads it without holding the lock while server threads
    // keep logging.
    return requests_;
}

size_t TReferenceService::CountOf(const std::string& action) const {
    std::lock_guard<std::mutex> guard(lock_);
    size_t n = 0;
    // Each match adds the bool as 1.
    for (const auto& r : requests_) n += r.action == action;
    return n;
}

void TReferenceService::Start() {
    server_.Start();
}

bool TReferenceService::StartOn(int port) {
    return server_.StartOn(port);
}
