#pragma once

#include <optional>
#include <string>

// The service's pages ask the browser to open an address by raising a script dialog whose
// text starts with "TALVOR:". Only pages of the service's own origin are obeyed, and only
// for web addresses; anything else is an ordinary dialog.
namespace PanelProtocol {

constexpr const char* kPrefix = "TALVOR:";

// "scheme://host:port" of an address, in lower case, with the scheme's default port filled in.
std::string OriginOf(const std::string& url);
// The address to open for a dialog's text raised by a page of pageOrigin, or nothing.
std::optional<std::string> Command(const std::string& message, const std::string& pageUrl,
                                   const std::string& serviceBaseUrl);

}  // namespace PanelProtocol
