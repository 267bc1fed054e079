#pragma once

#include <string>

// What a saved page's file holds, so that it shows the same text when opened again whatever
// character set the page came in: the document's text in UTF-8, declaring UTF-8. A META
// declaration of another character set is rewritten to UTF-8; a document without one gets
// <meta charset="utf-8"> at the start of its head.
namespace SavedHtml {

std::string ForFile(const std::string& utf8Html);

}  // namespace SavedHtml
