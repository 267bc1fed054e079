#pragma once

#include <QObject>
#include <QPointer>
#include <set>
#include <string>

#include "shell/TTabSheet.h"

class QFrame;
class TPageBar;
class TWindowCommands;
class TTabsModel;
struct TBrowserTab;

// The bar over a Chromium page that plainly needs the compatibility engine: "切换到兼容模式"
// once, or "总是使用兼容模式打开此网站" (stored for the site). Closed, it stays away from that
// site for the run.
class TSwitchSuggestion : public QObject {
public:
    TSwitchSuggestion(TWindowCommands& window, TTabsModel& tabs);

    // A page of the tab finished loading (once per view and address).
    void PageLoaded(TBrowserTab* record);
    // The bar as shown now over the tab's page, or nullptr.
    QFrame* Bar() const;

private:
    void Show(TTabSheet* sheet, const std::string& url);
    void Close();
    void Switch(bool always);

    TWindowCommands& window_;
    TTabsModel& tabs_;
    QPointer<TPageBar> bar_;
    std::string site_;
    std::set<std::string> dismissed_;  // sites whose bar the user closed
};
