#pragma once

class TEngineFactory;
struct TBrowserTab;

// The developer tools of a tab's view (the Chromium engine's, or the compatibility engine's
// inspector), docked below the page (240 pixels each time they open; the splitter above them
// resizes them while they stay).
namespace TDevToolsPane {

// Opens them for the tab's shown view, or closes them when open.
void Toggle(TBrowserTab& tab, TEngineFactory& engines);
void Close(TBrowserTab& tab);

}  // namespace TDevToolsPane
