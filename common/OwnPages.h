#pragma once

#include <string>
#include <string_view>

// The browser's own pages (the offline start page, the dangerous-site warnings) are files of
// one folder of the profile, served by the browser under a scheme of its own. A file:// page
// would be a local page with a local page's rights; these have no more rights than a web page.
constexpr char kOwnPagesScheme[] = "skerrow";

inline std::string OwnPageAddress(const std::string& name) {
    return std::string(kOwnPagesScheme) + "://pages/" + name;
}

// The file an own page's address names inside the pages folder, or "" when the address is not
// one of them or names anything but a plain ".html" file of that folder.
inline std::string OwnPageName(std::string_view address) {
    const std::string prefix = OwnPageAddress("");
    if (address.substr(0, prefix.size()) != prefix) return {};
    std::string_view name = address.substr(prefix.size());
    name = name.substr(0, name.find_first_of("?#"));
    constexpr std::string_view kHtml = ".html";
    if (name.size() <= kHtml.size() || name.front() == '.' ||
        name.substr(name.size() - kHtml.size()) != kHtml)
        return {};
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_'))
            return {};
    return std::string(name);
}
