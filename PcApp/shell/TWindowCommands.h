#pragma once

#include <QMainWindow>
#include <string>

#include "shell/TEngineView.h"

class TFrameBrowser1;
struct TBrowserTab;

// What a window does for the features that act in it, without their knowing the window: it is
// the parent of what they show, it has the controls, and it opens, switches and navigates tabs
// the way the user's own commands do.
class TWindowCommands {
public:
    virtual ~TWindowCommands() = default;

    virtual QMainWindow& Window() = 0;
    virtual TFrameBrowser1* Frame() const = 0;

    // A new tab for an address, in front unless Ctrl is held (engine 0: the site's own).
    virtual void OpenInNewTab(const std::string& url, int engine) = 0;
    // A link the user wants beside the current page: a new tab that does not come to front.
    virtual void OpenInBackgroundTab(const std::string& url) = 0;
    // A tab the user asked for by key or button: in front although Ctrl is held.
    virtual void OpenInForegroundTab(const std::string& url) = 0;
    // A new tab for a window a page opened: a fresh view of the given engine (nothing loaded
    // yet), or nullptr when that engine cannot be had.
    virtual TBrowserTab* NewTabForWindow(TEngineView::TKind kind, const std::string& url,
                                         bool activate) = 0;
    virtual void NavigateCurrent(const std::string& address) = 0;
    // "新建窗口", opening the address if one is given.
    virtual void NewWindow(const std::string& url) = 0;
    // The current tab's other engine at the same address; remember stores it for the site.
    virtual void SwitchEngine(bool remember) = 0;
    virtual void ToggleDevTools() = 0;
    virtual void OpenOptions() = 0;
    // Fetches a site icon into the profile; forTab says whether a tab waits for it.
    virtual void RequestFavIcon(const std::string& url, const std::string& iconUrl,
                                const std::string& file, bool forTab) = 0;
    virtual bool IsStartPage(const std::string& url) const = 0;
    // Whether Ctrl is held as a tab opens (a held Ctrl means "in the background").
    virtual bool CtrlHeld() const = 0;
};
