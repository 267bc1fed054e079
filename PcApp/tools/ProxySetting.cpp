/*
 * Turns the stored one-line proxy text into a TProxySetting and back. Parse runs the same Problem
 * check the user sees, so stored text with a bad host or port reads as the desktop's settings.
 */
#include "tools/ProxySetting.h"

#include <cctype>

#include "common/TextUtils.h"

namespace {

bool ValidHost(const std::string& host) {
    // 253 characters is the longest host name DNS allows. Colons and brackets are let through so
    // that literal IPv6 hosts pass.
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' ||
              c == ']'))
            return false;
    }
    return true;
}

}  // namespace

TProxySetting TProxySetting::Parse(const std::string& stored) {
    TProxySetting setting;
    const std::string text = Trim(stored);
    // The text is trimmed first, so surrounding spaces do not change its meaning.
    if (text == "direct") {
        setting.mode = TMode::None;
        return setting;
    }
    std::string rest;
    if (StartsWith(text, "http://")) {
        rest = text.substr(7);
    } else if (StartsWith(text, "socks5://")) {
        setting.type = TType::Socks5;
        rest = text.substr(9);
    } else {
        return TProxySetting();
    }
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon + 1 >= rest.size()) return TProxySetting();
    const std::string port = rest.substr(colon + 1);
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return TProxySetting();
    setting.mode = TMode::Manual;
    setting.host = rest.substr(0, colon);
    // More than five digits gives port 0, which Problem rejects, and stoi never sees a number that
    // overflows an int.
    setting.port = port.size() > 5 ? 0 : std::stoi(port);
    // Every failure returns the default, which is the desktop's settings.
    if (!setting.Problem().empty()) return TProxySetting();
    return setting;
}

std::string TProxySetting::Stored() const {
    switch (mode) {
        case TMode::System:
            // The empty text matches none of the forms, so Parse reads it back as System.
            return "";
        case TMode::None:
            return "direct";
        case TMode::Manual:
            break;
    }
    return std::string(type == TType::Socks5 ? "socks5://" : "http://") + host + ":" +
           std::to_string(port);
}

std::string TProxySetting::Problem() const {
    if (mode != TMode::Manual) return "";
    if (host.empty()) return "请填写代理服务器的地址。";
    if (!ValidHost(host)) return "代理服务器的地址只能含有字母、数字、点和横线。";
    if (port < 1 || port > 65535) return "代理服务器的端口应在 1 到 65535 之间。";
    return "";
}
