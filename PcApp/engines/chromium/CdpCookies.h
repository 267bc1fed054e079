#pragma once

#include <QList>
#include <QNetworkCookie>
#include <nlohmann/json.hpp>

// Cookies as the DevTools protocol writes them and as the browser keeps them (the other
// engine's jar, the bridge between the engines).
namespace CdpCookies {

QNetworkCookie FromCdp(const nlohmann::json& cookie);
QList<QNetworkCookie> FromCdpList(const nlohmann::json& cookies);
// A CookieParam for Storage.setCookies; expired: one that deletes the cookie.
nlohmann::json ToCdp(const QNetworkCookie& cookie, bool expired = false);

}  // namespace CdpCookies
