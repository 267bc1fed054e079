#pragma once

#include <string>

// The names downloads are saved under. A name offered by a server or a page is outside input:
// it is reduced to a plain file name before it meets a folder.

// The name a download is offered under: the Content-Disposition header's (RFC 6266:
// filename* in its declared charset first, else filename as UTF-8 or, when it is not,
// GB18030 bytes), else the address's last path segment, else "下载文件"; always a safe name.
std::string SuggestedFileName(const std::string& contentDisposition, const std::string& url);

// A plain file name: the last path component, without control characters, leading dots or
// surrounding blanks, at most 255 bytes (the extension kept); "下载文件" when nothing is left.
std::string SafeFileName(const std::string& name);

// Where a file of that name goes in the folder without replacing one that is there: the name
// itself, else "name (2).ext", "name (3).ext" ... The result always lies inside the folder.
std::string FreePathIn(const std::string& folder, const std::string& name);
