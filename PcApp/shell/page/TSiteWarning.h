#pragma once

#include <map>
#include <set>
#include <string>

class TEngineView;

// Sites on the service's dangerous list are not loaded without the user's word: the tab
// shows a warning page of the browser ("危险网站", "返回", "仍然访问") instead, and
// "仍然访问" lets that site load for the rest of the run.
class TSiteWarning {
public:
    // Warning pages are written into this folder.
    explicit TSiteWarning(std::string folder) : folder_(std::move(folder)) {}

    // Whether the view may go on to the address; when not, it shows the warning page (once
    // the engine's call has returned).
    bool Allow(TEngineView* view, const std::string& url, bool dangerous);
    // The warning page's address for a dangerous address.
    std::string PageFor(const std::string& url) const;
    // What the address field shows for an address: for a warning page, the dangerous address
    // it stands for (the page the user asked for), else the address itself.
    std::string ShownAddress(const std::string& address) const;

    static std::string Html(const std::string& url);

private:
    std::string folder_;
    std::set<std::string> allowed_;  // registrable domains the user chose to visit anyway
    std::map<std::string, std::string> warnings_;  // warning page -> the address it stands for
};
