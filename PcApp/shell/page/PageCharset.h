#pragma once

#include <string>

// The character set of a page's main document: what it declares, and what its bytes are when
// it declares nothing. Engines fall back to one fixed default for undeclared pages; these rules
// tell the shell which one the bytes need.
namespace PageCharset {

// The character set the document declares the way browsers read it: a byte order mark, the
// charset of the Content-Type header, or a META charset within its first 1024 bytes. "" when
// it declares none.
std::string Declared(const std::string& contentType, const std::string& bytes);
// The character set of undeclared bytes: "UTF-8" for valid UTF-8 (a sequence cut at the end
// of the sample counts as valid), else what the statistical detector finds among the legacy
// sets it trusts (Big5, EUC-JP, Shift_JIS, EUC-KR), else "GB18030". "" for pure ASCII, which
// reads the same in all of them.
std::string Detect(const std::string& bytes);
// Whether two names read text alike: the GB family (gb2312, GBK, GB18030, …) is one, Big5 and
// its Hong Kong form are one, names compare without case.
bool SameFamily(const std::string& a, const std::string& b);

}  // namespace PageCharset
