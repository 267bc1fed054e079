#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

enum class TDomainStatus { Safe = 0, UnSafe = 1, Unknown = 2 };

struct TDomainInfo {
    std::string Domain;  // registrable domain
    std::string Name;    // the site owner's display name
};

// The service's lists of registered ("Safe") and dangerous ("UnSafe") sites, compared by
// registrable domain.
class TDomainAuth {
public:
    // Fills the store from the GetDomain result. When two registered entries reduce to the
    // same site, the first one in the list is kept.
    void Load(const nlohmann::json& result);
    // Registered sites win over dangerous ones; name is set for Safe only.
    TDomainStatus Check(const std::string& url, std::string* name = nullptr) const;

private:
    std::map<std::string, TDomainInfo> safeSites_;
    std::vector<std::string> unsafeSites_;  // lower case
};
