#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where an address the browser is asked to open comes from. Only what the user typed, dropped
// or handed over on the command line (and tabs the user had open) may be a local file; stored
// favorites and history, bookmark files, the vendor's service and pages themselves (the address
// of a window a page was refused) name web pages only.
enum class TAddressSource {
    Typed,
    Dropped,
    CommandLine,
    Session,
    Favorite,
    History,
    Service,
    Page
};

// The address with the Unicode spaces and controls around it trimmed and the tabs and line
// breaks inside it dropped, as the engines read it.
std::string TrimmedAddress(std::string_view text);

// The one rule every address from outside passes before it is opened or stored. It is read as
// TrimmedAddress reads it, so that what is checked is what would be loaded. Then only http, https
// and ftp addresses (file ones where the source allows it), addresses without a scheme and
// "about:blank" pass; what the user typed may also be "view-source:" of such an address. Returns
// the address to hand to an engine ("http://" put before one that has no scheme where a path must
// not become a file), or "" when it must not be opened (javascript:, data:, anything else).
// An address longer than kMaxAddressBytes is refused whatever it says: no engine would load it.
std::string OpenableAddress(std::string_view text, TAddressSource source);

// The longest address the engines load (Chromium's own cap).
constexpr size_t kMaxAddressBytes = 2 * 1024 * 1024;
