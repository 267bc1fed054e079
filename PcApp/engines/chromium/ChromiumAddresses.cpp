#include "engines/chromium/ChromiumAddresses.h"

#include <QUrl>

#include "common/OwnPages.h"

namespace ChromiumAddresses {

std::string ToChromium(const std::string& address) {
    const std::string name = OwnPageName(address);
    return name.empty() ? address : kOwnPagesOrigin + name;
}

std::string FromChromium(const std::string& address) {
    const std::string origin = kOwnPagesOrigin;
    if (address.compare(0, origin.size(), origin) != 0) {
        // Chromium reports addresses percent-encoded; the user reads (and the history keeps)
        // the characters they stand for, as in the compatibility engine.
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address));
        return url.isValid() ? url.toString().toStdString() : address;
    }
    const std::string mapped = OwnPageAddress(address.substr(origin.size()));
    return OwnPageName(mapped).empty() ? address : mapped;
}

}  // namespace ChromiumAddresses
