#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>

class TDb;

// One remembered site: the host as stored and its engine (0 Chromium, 1 IE).
struct TKernelInfo {
    std::string domain;
    uint8_t kernel = 0;
    bool forced = false;   // the service's list, not the user's choice
    int64_t storedAt = 0;  // when the user chose it (seconds since 1970; 0 unknown)
};

// The engine remembered per site (wb_domain_kernel) plus the sites the service forces to IE,
// keyed by Md5Hex of the host as written in the address.
class TDomainKernel {
public:
    // Loads the table.
    explicit TDomainKernel(TDb& db);

    void LoadTable();
    // The entry for the address's host; an empty domain when there is none.
    TKernelInfo LookupKernel(const std::string& address) const;
    // Remembers the engine for the address's host (never for "" or "about:blank").
    bool SetKernel(const std::string& address, uint8_t kernel);
    // Forgets the user's choice for the address's host; a site the service forces stays so.
    bool ForgetKernel(const std::string& address);
    // Forces the "domain" members of a JSON array to IE, in memory only.
    void LoadForcedDomains(const nlohmann::json& domains);

private:
    // Profiles from before the choice's date was kept get the column.
    void EnsureStoredAt();

    TDb& db_;
    std::unordered_map<std::string, TKernelInfo> kernels_;
};
