/*
 * Decides whether a script dialog's text is a command to open an address: the page and the service
 * base address must have the same non-empty origin, and the target must be http or https.
 */
#include "service/PanelProtocol.h"

#include "common/TextUtils.h"

namespace PanelProtocol {

std::string OriginOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const std::string name = LowerAscii(url.substr(0, scheme));
    std::string host = url.substr(scheme + 3);
    host = LowerAscii(host.substr(0, host.find_first_of("/?#")));
    const size_t at = host.rfind('@');
    if (at != std::string::npos) host = host.substr(at + 1);  // credentials are no origin
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos || host.find(']', colon) != std::string::npos) {
        host += name == "https" ? ":443" : name == "http" ? ":80" : "";
    }
    return name + "://" + host;
}

std::optional<std::string> Command(const std::string& message, const std::string& pageUrl,
                                   const std::string& serviceBaseUrl) {
    if (!StartsWith(message, kPrefix)) return std::nullopt;
    const std::string origin = OriginOf(pageUrl);
    if (origin.empty() || origin != OriginOf(serviceBaseUrl)) return std::nullopt;
    const std::string target = message.substr(std::string(kPrefix).size());
    // An empty command opens a blank tab; anything but a web address is refused.
    if (target.empty()) return std::string("about:blank");
    if (!StartsWithNoCase(target, "http://") && !StartsWithNoCase(target, "https://"))
        return std::nullopt;
    return target;
}

}  // namespace PanelProtocol
