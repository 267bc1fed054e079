#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text helpers shared by every subsystem. All texts are UTF-8; positions count bytes, which is
// safe for the ASCII delimiters these helpers look for.

// Removes leading and trailing blanks and control characters (everything up to U+0020).
std::string Trim(std::string_view text);
// Removes leading and trailing spaces only.
std::string TrimSpaces(std::string_view text);
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
// Case-insensitive (ASCII) prefix test.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

bool IsValidUtf8(std::string_view bytes);
// Older databases and pages hold GB18030 (code page 936) bytes; valid UTF-8 passes unchanged.
std::string DecodeLegacyText(std::string_view bytes);
// Converts between GB18030 bytes and UTF-8; characters that cannot be converted become "?".
std::string Gb18030ToUtf8(std::string_view bytes);
std::string Utf8ToGb18030(std::string_view text);
// A name of the GB family (gb2312, GBK, GB18030 and their aliases), any case: GB18030, their
// superset, reads all of them.
bool IsGbCharset(std::string_view name);
// Decodes bytes in the named charset (as a page or file declares it) to UTF-8.
std::string CharsetToUtf8(std::string_view bytes, const std::string& charset);

// The length of a UTF-8 text in UTF-16 units (what fixed-size text fields hold).
size_t Utf16Length(std::string_view text);

// 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes.
std::string Md5Hex(std::string_view text);

// "1023B", "1.50K", "1024.00K", "1.00G".
std::string FormatFileSize(int64_t bytes);

// The leading decimal digits of a text as a number, 0 when there are none.
int64_t LeadingDigits(std::string_view text);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
