#pragma once

#include <string>

// The browser's small extension inside its Chromium, installed over the DevTools pipe at every
// start: the protocol makes only windows with Chromium's own tab strip and address bar, and
// has no call for a tab's zoom or the proxy. The extension makes windows of pages only
// ("popup" windows), minimized until the browser has put them into their tabs; moves the tabs
// Chromium opens itself (a link's new tab, a script's window) into such windows; sets zoom and
// proxy; and reports to the browser on its console, lines starting with kReportMark.
namespace ChromiumBridge {

// Chromium keeps an extension's old script across runs even when its file changed: a new
// version is installed anew.
constexpr int kVersion = 6;
constexpr char kReportMark[] = "skr:";

// Writes the extension's files into the folder; false when it cannot.
bool Write(const std::string& folder);

}  // namespace ChromiumBridge
