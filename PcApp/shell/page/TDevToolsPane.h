#pragma once

class TEngineFactory;
struct TBrowserTab;

// The developer tools of a tab's Chromium view, docked below the page (240 pixels each time
// they open; the splitter above them resizes them while they stay).
namespace TDevToolsPane {

// Opens them for a Chromium tab, or closes them when open (any engine).
void Toggle(TBrowserTab& tab, TEngineFactory& engines);
void Close(TBrowserTab& tab);

}  // namespace TDevToolsPane
