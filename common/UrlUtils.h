#pragma once

#include <string>
#include <string_view>

// Address surgery shared by the shell, the stores, the downloads and the service client.
// Favicon file names, download registry keys and the per-site engine table depend on these
// exact rules, so they change only together with the data they produce.

// Host as written (case and port kept, user info dropped), read by a URL parser as the engines
// read it: "  HTTPS://Example.COM:8080/a" -> "Example.COM:8080", "http://a.example?b=/c" ->
// "a.example".
std::string GetUrlHost(std::string_view url);
// Lower-case scheme, host and one "/"; "" when the text has no "/" at all.
std::string GetSiteRoot(std::string_view url);
// The address up to and including its last "/" or ":" (fragment and query cut first).
std::string GetUrlDirectory(std::string_view url);
// The site an address belongs to, in lower case, by the public suffix list (private suffixes
// included): www.news.example.com.cn -> example.com.cn, a.blogspot.com -> a.blogspot.com; an IP
// address or a one-label host is its own site.
std::string RegistrableDomain(std::string_view url);
// True when the text has any character outside ASCII.
bool HasMultiByteChars(std::string_view text);
// The query encoder: letters, digits and * @ . _ - $ ! ' ( ) stay, a space becomes "+", every
// other byte of the UTF-8 text becomes "%" and two upper-case hex digits.
std::string EncodeQueryText(std::string_view text);
// Percent-encodes the last path segment (query included), as servers expect for file names.
std::string EncodeLastUrlSegment(std::string_view url);
// Md5Hex(url) + ".ico": the cached icon's file name inside the icon folder.
std::string FavIconFileName(std::string_view url);
// An address with every byte outside printable ASCII (and blanks) percent-encoded, so that
// no request carries raw Chinese characters; what is ASCII stays as written.
std::string EncodeNonAsciiUrl(std::string_view url);
// Whether text typed into the address field names an address (a scheme, a host with a dot,
// localhost or an IP literal, with or without a path) rather than words to search for. Empty
// text counts as an address: there is nothing to search.
bool LooksLikeAddress(std::string_view text);
// Text typed as a path of this machine ("/usr/share/doc/x.html", "~/page.html") that names an
// existing file: its file:// address, percent-encoded; "" otherwise (words, a missing file, a
// folder).
std::string LocalFileAddress(std::string_view text);
