#pragma once

#include <string>

// How both engines reach the web ("Internet 属性"): the desktop's proxy settings, none, or a
// proxy the user names. Kept as one text: "" the desktop's, "direct", or
// "http://host:port" / "socks5://host:port".
struct TProxySetting {
    enum class TMode { System, None, Manual };
    enum class TType { Http, Socks5 };

    TMode mode = TMode::System;
    TType type = TType::Http;
    std::string host;
    int port = 0;

    // Text that is none of the forms reads as the desktop's settings.
    static TProxySetting Parse(const std::string& stored);
    std::string Stored() const;
    // What is wrong with a manual proxy, for the user; "" when it can be used.
    std::string Problem() const;
};
