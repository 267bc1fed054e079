/*
 * Keeps each site's remembered engine in a map keyed by Md5Hex of the host. The map is filled from
 * wb_domain_kernel and from the service's forced list, and user choices are written back to the
 * table. The constructor adds a missing stored_at column before loading, so LoadTable and the
 * INSERT in SetKernel both find it. Forced entries exist only in memory.
 */
#include "store/TDomainKernel.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "store/TDb.h"

TDomainKernel::TDomainKernel(TDb& db) : db_(db) {
    EnsureStoredAt();
    LoadTable();
}

void TDomainKernel::EnsureStoredAt() {
    if (!db_.IsOpen() || db_.HasColumn("wb_domain_kernel", "stored_at")) return;
    db_.Execute("ALTER TABLE wb_domain_kernel ADD COLUMN stored_at INTEGER NOT NULL DEFAULT 0");
}

void TDomainKernel::LoadTable() {
    auto table = db_.Query("SELECT * FROM wb_domain_kernel");
    if (!table || table->RowCount() == 0) return;
    const int domain = table->FieldIndex("domain");
    const int kernel = table->FieldIndex("kernel");
    const int storedAt = table->FieldIndex("stored_at");
    for (; !table->Eof(); table->Next()) {
        TKernelInfo info{table->FieldAsString(domain),
                         static_cast<uint8_t>(table->FieldAsInteger(kernel)), false,
                         storedAt < 0 ? 0 : table->FieldAsInteger(storedAt)};
        // A later row for the same domain replaces an earlier one in the map.
        kernels_[Md5Hex(info.domain)] = info;
    }
}

TKernelInfo TDomainKernel::LookupKernel(const std::string& address) const {
    // The host is taken from the address before hashing, so every path on the same host finds one
    // entry. A miss returns a TKernelInfo with an empty domain and engine 0.
    auto it = kernels_.find(Md5Hex(GetUrlHost(address)));
    return it == kernels_.end() ? TKernelInfo{} : it->second;
}

bool TDomainKernel::SetKernel(const std::string& address, uint8_t kernel) {
    const std::string trimmed = Trim(address);
    if (trimmed.empty() || LowerAscii(trimmed) == "about:blank") return false;
    const std::string domain = GetUrlHost(trimmed);
    const std::string key = Md5Hex(domain);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The map changes before the write and stays changed if the write fails. A forced entry for
    // the host becomes a user choice with forced set to false.
    kernels_[key] = TKernelInfo{domain, kernel, false, now};
    // One statement for both cases: a site known only from the service's forced list has no
    // row yet, and an UPDATE alone would report success without storing the choice.
    return db_.Execute(
        "INSERT INTO wb_domain_kernel (domain, kernel, stored_at) VALUES (?, ?, ?) "
        "ON CONFLICT(domain) DO UPDATE SET kernel = excluded.kernel, "
        "stored_at = excluded.stored_at",
        {domain, int(kernel), now});
}

bool TDomainKernel::ForgetKernel(const std::string& address) {
    const std::string domain = GetUrlHost(Trim(address));
    if (domain.empty()) return false;
    const auto it = kernels_.find(Md5Hex(domain));
    // A forced entry stays in the map, so the site keeps engine 1, while any row for the domain is
    // still deleted.
    if (it != kernels_.end() && !it->second.forced) kernels_.erase(it);
    return db_.Execute("DELETE FROM wb_domain_kernel WHERE domain = ?", {domain});
}

void TDomainKernel::LoadForcedDomains(const nlohmann::json& domains) {
    if (!domains.is_array()) return;
    for (const auto& element : domains) {
        if (!element.is_object()) continue;
        auto it = element.find("domain");
        if (it == element.end() || !it->is_string()) continue;
        const std::string domain = it->get<std::string>();
        // The entry is stored with engine 1, forced, and date 0, replacing any user choice for
        // that host in memory; the table row is left alone.
        kernels_[Md5Hex(GetUrlHost(domain))] = TKernelInfo{domain, 1, true, 0};
    }
}
