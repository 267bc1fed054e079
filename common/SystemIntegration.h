#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

// The browser's dealings with the desktop: default-browser registration (XDG), plug-in
// folders, cache clearing and hot-key modifiers.

// "Marlowind" when the desktop's http handler is this browser's desktop entry, otherwise the
// handler's desktop id; "" when none is set or the file cannot be read.
std::string GetDefaultBrowserProgId();
// A program path as the first word of a desktop entry's Exec: as it is when it holds none of the
// characters the entry format reserves, otherwise in double quotes with the format's escapes;
// "%" doubled either way. Quotes only where needed: xdg-open (xdg-utils 1.1.3) takes the
// word literally and skips an entry whose program it then cannot find.
std::string ExecProgram(const std::string& path);
// The browser's desktop entry (Name Quillmere, Exec=<exe> %u, Icon marlowind, the 新建窗口
// action) and where the user's applications folder keeps it
// ($XDG_DATA_HOME/applications/marlowind.desktop).
std::string BrowserDesktopEntry(const std::string& exePath);
std::string BrowserDesktopEntryPath();
// $XDG_CONFIG_HOME/mimeapps.list.
std::string MimeAppsListPath();
// Writes the desktop entry marlowind.desktop and makes it the default for http, https and
// text/html in mimeapps.list; other entries of that file are kept. Errors are swallowed.
void RegisterAsDefaultBrowser(const std::string& exePath);
// Removes the defaults of mimeapps.list that still name marlowind.desktop; the user's other
// choices stay. Errors are swallowed.
void UnregisterAsDefaultBrowser();
// The user's own defaults for the types the browser takes (http, https, text/html) from
// mimeapps.list, other than this browser: type → desktop id.
std::map<std::string, std::string> GetOtherBrowserDefaults();
// Gives each type its earlier default back where mimeapps.list names none now (a choice the
// user made since stays). Errors are swallowed.
void RestoreBrowserDefaults(const std::map<std::string, std::string>& earlier);
// The compatibility engine has no document modes; kept so that start-up reads as it always
// did.
void SetBrowserEmulation(const std::string& exeName);
// Existing plug-in folders: $MOZ_PLUGIN_PATH entries, ~/.mozilla/plugins,
// /usr/lib/mozilla/plugins.
std::vector<std::string> GetMozillaPluginPaths();
// Deletes files of the engines' cache folder. Cookie stores (names ending in ".txt" and the
// Chromium engine's "Cookies" files) go only when cookies is true; with a filter only paths
// that contain it. Checks cancel between files.
void DeleteUrlCacheEntries(const std::string& cacheFolder, const std::string& filter, bool cookies,
                           const std::atomic<bool>& cancel);

enum TShiftState : unsigned { ssShift = 1, ssCtrl = 2, ssAlt = 4 };
constexpr unsigned MOD_ALT = 1;
constexpr unsigned MOD_CONTROL = 2;
constexpr unsigned MOD_SHIFT = 4;
unsigned ShiftStateToModifiers(unsigned shiftState);

// $XDG_CONFIG_HOME (default ~/.config), ending with "/".
std::string GetConfigFolder();
