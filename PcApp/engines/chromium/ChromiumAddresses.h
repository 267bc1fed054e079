#pragma once

#include <string>

// Chromium opens no address of a scheme it does not know: the browser's own pages
// (skerrow://pages/…) are opened under an https address that names no real host, which the
// browser answers itself from the pages folder, and are reported under their own address again.
namespace ChromiumAddresses {

constexpr char kOwnPagesOrigin[] = "https://pages.skerrow.invalid/";

// The address to hand Chromium for one the browser opens.
std::string ToChromium(const std::string& address);
// The address the browser reports for one Chromium shows, in the form a user reads.
std::string FromChromium(const std::string& address);

}  // namespace ChromiumAddresses
