#pragma once

#include <string>

// Whether a page shown in Chromium plainly needs the compatibility engine, read from its HTML
// (and its X-UA-Compatible header when known): an ActiveX control (<object classid="clsid:…">),
// an X-UA-Compatible naming an old IE mode (not "IE=edge", which every modern template
// carries), or the page's own text asking for IE. Scripts and comments do not count: old-IE
// warnings hide there on pages that work anywhere.
namespace EngineHints {

bool NeedsCompatibility(const std::string& html, const std::string& uaCompatibleHeader = {});
// An X-UA-Compatible value naming an IE document mode other than edge ("IE=8", "IE=EmulateIE7").
bool NamesOldIeMode(const std::string& value);

}  // namespace EngineHints
