/*
 * Keeps the service's site lists, keyed by registrable domain. Load reads the "Safe" and "UnSafe"
 * arrays of a result and skips any element of the wrong type. Check reduces an address the same
 * way and looks in the safe map before the unsafe list, so a site on both lists reads as Safe.
 */
#include "service/TDomainAuth.h"

#include <nlohmann/json.hpp>

#include "common/TextUtils.h"
#include "common/UrlUtils.h"

namespace {
std::string TextOf(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void TDomainAuth::Load(const nlohmann::json& result) {
    if (!result.is_object()) return;
    auto safe = result.find("Safe");
    if (safe != result.end() && safe->is_array()) {
        for (const auto& element : *safe) {
            if (!element.is_object()) continue;
            // A safe entry with no readable domain is stored under whatever key RegistrableDomain
            // gives it; safe keys are kept as returned, while unsafe entries are lowered.
            const std::string key = RegistrableDomain(TextOf(element, "domain"));
            // emplace leaves an existing key unchanged, which is why the first of two entries for
            // the same site is kept.
            safeSites_.emplace(key, TDomainInfo{key, TextOf(element, "name")});
        }
    }
    auto unsafe = result.find("UnSafe");
    if (unsafe != result.end() && unsafe->is_array()) {
        for (const auto& element : *unsafe) {
            if (element.is_string())
                unsafeSites_.push_back(LowerAscii(RegistrableDomain(element.get<std::string>())));
        }
    }
}

TDomainStatus TDomainAuth::Check(const std::string& url, std::string* name) const {
    if (name) name->clear();
    const std::string key = RegistrableDomain(url);
    // An address that names no site (about:blank, a file) is no site on either list; only the
    // empty address meets an entry that names none.
    if (key.empty() && !url.empty()) return TDomainStatus::Unknown;
    auto it = safeSites_.find(key);
    if (it != safeSites_.end()) {
        if (name) *name = it->second.Name;
        return TDomainStatus::Safe;
    }
    const std::string lower = LowerAscii(key);
    // The unsafe list is searched in a linear scan against the lowered key, so an entry matches
    // whatever its case was in the reply.
    for (const auto& site : unsafeSites_)
        if (site == lower) return TDomainStatus::UnSafe;
    return TDomainStatus::Unknown;
}
