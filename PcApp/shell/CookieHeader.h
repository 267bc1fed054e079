#pragma once

#include <QList>
#include <QNetworkCookie>
#include <string>

// The Cookie header's value for cookies an engine would send ("a=1; b=2").
inline std::string CookieHeader(const QList<QNetworkCookie>& cookies) {
    std::string header;
    for (const QNetworkCookie& cookie : cookies) {
        if (!header.empty()) header += "; ";
        header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly).toStdString();
    }
    return header;
}
