/*
 * Hands the stored proxy choice to Qt's application-wide proxy. System mode restores the default
 * proxy and turns on the system lookup. None turns the lookup off and forces no proxy. Manual sets
 * a SOCKS5 or HTTP proxy at the saved host and port.
 */
#include "tools/ui/ProxyApply.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

void ApplyProxy(const TProxySetting& setting) {
    switch (setting.mode) {
        case TProxySetting::TMode::System:
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
            QNetworkProxyFactory::setUseSystemConfiguration(true);
            break;
        case TProxySetting::TMode::None:
            QNetworkProxyFactory::setUseSystemConfiguration(false);
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
            break;
        case TProxySetting::TMode::Manual:
            QNetworkProxyFactory::setUseSystemConfiguration(false);
            // Any type other than Socks5 becomes an HTTP proxy, and the port is narrowed to 16
            // bits by the cast.
            QNetworkProxy::setApplicationProxy(QNetworkProxy(
                setting.type == TProxySetting::TType::Socks5 ? QNetworkProxy::Socks5Proxy
                                                             : QNetworkProxy::HttpProxy,
                QString::fromStdString(setting.host), static_cast<quint16>(setting.port)));
            break;
    }
}
