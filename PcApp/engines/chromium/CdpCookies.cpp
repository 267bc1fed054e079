/*
 * Converts between the DevTools protocol's JSON cookie objects and QNetworkCookie, in both
 * directions. Missing fields fall back to the MessageFields defaults given here: path "/" and
 * expires -1.
 */
#include "engines/chromium/CdpCookies.h"

#include <QDateTime>

#include "engines/shared/MessageFields.h"

using MessageFields::Flag;
using MessageFields::Number;
using MessageFields::Text;

namespace CdpCookies {

QNetworkCookie FromCdp(const nlohmann::json& cookie) {
    QNetworkCookie out(QByteArray::fromStdString(Text(cookie, "name")),
                       QByteArray::fromStdString(Text(cookie, "value")));
    out.setDomain(QString::fromStdString(Text(cookie, "domain")));
    out.setPath(QString::fromStdString(Text(cookie, "path", "/")));
    out.setHttpOnly(Flag(cookie, "httpOnly"));
    out.setSecure(Flag(cookie, "secure"));
    // The protocol gives expires in seconds, possibly fractional, and it becomes milliseconds:
    // 12.5 becomes 12500.
    const double expires = Number(cookie, "expires", -1);
    // A session cookie has no end (-1) and stays one.
    if (!Flag(cookie, "session") && expires > 0)
        out.setExpirationDate(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(expires * 1000)));
    return out;
}

QList<QNetworkCookie> FromCdpList(const nlohmann::json& cookies) {
    QList<QNetworkCookie> list;
    // Anything but an array gives an empty list, and elements that are not objects are skipped.
    if (!cookies.is_array()) return list;
    for (const auto& cookie : cookies)
        if (cookie.is_object()) list.push_back(FromCdp(cookie));
    return list;
}

nlohmann::json ToCdp(const QNetworkCookie& cookie, bool expired) {
    nlohmann::json out = {
        {"name", cookie.name().toStdString()},
        {"value", cookie.value().toStdString()},
        {"domain", cookie.domain().toStdString()},
        {"path", cookie.path().isEmpty() ? std::string("/") : cookie.path().toStdString()},
        {"httpOnly", cookie.isHttpOnly()},
        {"secure", cookie.isSecure()},
    };
    if (expired) {
        // An expiry one second after the epoch lies in the past, so setting the cookie removes it.
        out["expires"] = 1;
    } else if (!cookie.isSessionCookie()) {
        // Milliseconds go back to fractional seconds; a session cookie gets no expires field at
        // all.
        out["expires"] = static_cast<double>(cookie.expirationDate().toMSecsSinceEpoch()) / 1000.0;
    }
    return out;
}

}  // namespace CdpCookies
