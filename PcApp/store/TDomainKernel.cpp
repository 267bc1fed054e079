#include "store/TDomainKernel.h"

#include <nlohmann/json.hpp>

#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "store/TDb.h"

TDomainKernel::TDomainKernel(TDb& db) : db_(db) {
    LoadTable();
}

void TDomainKernel::LoadTable() {
    auto table = db_.Query("SELECT * FROM wb_domain_kernel");
    if (!table || table->RowCount() == 0) return;
    const int domain = table->FieldIndex("domain");
    const int kernel = table->FieldIndex("kernel");
    for (; !table->Eof(); table->Next()) {
        TKernelInfo info{table->FieldAsString(domain),
                         static_cast<uint8_t>(table->FieldAsInteger(kernel))};
        kernels_[Md5Hex(info.domain)] = info;
    }
}

TKernelInfo TDomainKernel::LookupKernel(const std::string& address) const {
    auto it = kernels_.find(Md5Hex(GetUrlHost(address)));
    return it == kernels_.end() ? TKernelInfo{} : it->second;
}

bool TDomainKernel::SetKernel(const std::string& address, uint8_t kernel) {
    const std::string trimmed = Trim(address);
    if (trimmed.empty() || LowerAscii(trimmed) == "about:blank") return false;
    const std::string domain = GetUrlHost(trimmed);
    const std::string key = Md5Hex(domain);
    kernels_[key] = TKernelInfo{domain, kernel};
    // One statement for both cases: a site known only from the service's forced list has no
    // row yet, and an UPDATE alone would report success without storing the choice.
    return db_.Execute(
        "INSERT INTO wb_domain_kernel (domain, kernel) VALUES (?, ?) "
        "ON CONFLICT(domain) DO UPDATE SET kernel = excluded.kernel",
        {domain, int(kernel)});
}

void TDomainKernel::LoadForcedDomains(const nlohmann::json& domains) {
    if (!domains.is_array()) return;
    for (const auto& element : domains) {
        if (!element.is_object()) continue;
        auto it = element.find("domain");
        if (it == element.end() || !it->is_string()) continue;
        const std::string domain = it->get<std::string>();
        kernels_[Md5Hex(GetUrlHost(domain))] = TKernelInfo{domain, 1};
    }
}
