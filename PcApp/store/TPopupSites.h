#pragma once

#include <set>
#include <string>

class TDb;

// The sites (registrable domains) whose pages may open windows on their own, as the user
// allowed them from the pop-up bar (wb_popup_site). Kept in memory; every change is stored.
class TPopupSites {
public:
    explicit TPopupSites(TDb& db);

    bool Allowed(const std::string& site) const { return sites_.count(site) > 0; }
    // False when the store refused; the site is then allowed for this run only.
    bool Allow(const std::string& site);

private:
    TDb& db_;
    std::set<std::string> sites_;
};
