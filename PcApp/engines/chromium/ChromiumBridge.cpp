/*
 * Writes a browser extension into a folder: a manifest and a service-worker script, both filled
 * from templates by replacing placeholders. The script keeps a minimized window into which newly
 * opened tabs land, moves each such tab into a minimized popup window of its own, and exposes
 * start, create, show, zoom and proxy functions on the worker's global object. It reports events
 * as console debug lines, each one the mark followed by JSON.
 */
#include "engines/chromium/ChromiumBridge.h"

#include "common/FileUtils.h"

namespace ChromiumBridge {

namespace {

// A Manifest V3 extension whose background worker is bridge.js, with the tabs, windows and proxy
// permissions its script uses; the version's last part is filled from kVersion.
const char kManifest[] = R"({
  "manifest_version": 3,
  "name": "Quillmere bridge",
  "version": "1.0.%VERSION%",
  "background": {"service_worker": "bridge.js"},
  "permissions": ["tabs", "windows", "proxy"]
})";

// The nursery window is created again whenever it is closed. The adopt report names the tab, its
// new window and whether the tab was active, and the title report carries the tab's address.
// skrShow restores a window only when its state is not normal.
const char kScript[] =
    R"(// The browser's bridge: windows of pages only, kept out of sight until the browser shows them.
const VERSION = %VERSION%;
const report = (what) => console.debug('%MARK%' + JSON.stringify(what));
let nursery = null;
let nurseryTab = null;

// A tabbed window, minimized for as long as Chromium runs: the tabs pages open come into it,
// where nobody sees them, and go on from there into windows of their own.
async function keepNursery() {
  if (nursery !== null) {
    try { await chrome.windows.get(nursery); return; } catch (e) {}
  }
  const w = await chrome.windows.create({type: 'normal', state: 'minimized', focused: false,
                                         url: 'about:blank'});
  nursery = w.id;
  nurseryTab = w.tabs[0].id;
  report({t: 'nursery', windowId: w.id});
}

self.skrStart = async () => { await keepNursery(); return VERSION; };

self.skrCreate = async (url) => {
  const w = await chrome.windows.create({url, type: 'popup', state: 'minimized', focused: false});
  return {windowId: w.id, tabId: w.tabs[0].id};
};

self.skrShow = async (windowId) => {
  // Without a window manager the window was never minimized, and restoring it would take the
  // keyboard: the browser gives the page the focus when it has it.
  const w = await chrome.windows.get(windowId);
  if (w.state !== 'normal') await chrome.windows.update(windowId, {state: 'normal'});
  return true;
};

self.skrZoom = async (tabId, factor) => {
  await chrome.tabs.setZoomSettings(tabId, {mode: 'automatic', scope: 'per-tab'});
  await chrome.tabs.setZoom(tabId, factor);
  return true;
};

self.skrProxy = async (mode, scheme, host, port) => {
  const value = mode === 'fixed'
      ? {mode: 'fixed_servers', rules: {singleProxy: {scheme, host, port}}}
      : {mode};
  await chrome.proxy.settings.set({value, scope: 'regular'});
  return true;
};

chrome.tabs.onCreated.addListener(async (tab) => {
  if (tab.windowId !== nursery || tab.id === nurseryTab) return;
  const w = await chrome.windows.create({tabId: tab.id, type: 'popup', state: 'minimized',
                                         focused: false});
  report({t: 'adopt', tabId: tab.id, windowId: w.id, active: tab.active});
});

// A page's title, whenever it changes (the protocol says nothing of it after a page loaded),
// with the address of the page that has it.
chrome.tabs.onUpdated.addListener((tabId, change, tab) => {
  if (change.title !== undefined) report({t: 'title', tabId, title: change.title, url: tab.url});
});

chrome.windows.onRemoved.addListener((id) => {
  if (id === nursery) { nursery = null; keepNursery(); }
});
)";

// The template is taken by value, so the constants stay untouched, and every occurrence of each
// key is replaced. With a kVersion of 7, "1.0.%VERSION%" reads "1.0.7", and the script's VERSION
// constant is that same number.
std::string Filled(std::string text) {
    const auto replace = [&text](const std::string& key, const std::string& value) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
            text.replace(at, key.size(), value);
    };
    replace("%VERSION%", std::to_string(kVersion));
    replace("%MARK%", kReportMark);
    return text;
}

}  // namespace

// The file names are appended directly to folder, so folder must end with a separator. The steps
// stop at the first failure, and the script is written only after the manifest.
bool Write(const std::string& folder) {
    return ForceDirectories(folder) &&
           WriteFileSafely(folder + "manifest.json", Filled(kManifest)) &&
           WriteFileSafely(folder + "bridge.js", Filled(kScript));
}

}  // namespace ChromiumBridge
