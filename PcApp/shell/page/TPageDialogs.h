#pragma once

#include <QtGlobal>
#include <string>
#include <vector>

#include "shell/TEngineView.h"

class TWindowCommands;
class TTabsModel;
struct TAuthRequest;
struct TBrowserTab;
struct TScriptDialog;
class TTabDialog;

// What a page asks the user through the shell: script dialogs over the page's own tab, HTTP
// credentials in "身份认证", and a page that wants to close its window.
class TPageDialogs {
public:
    TPageDialogs(TWindowCommands& window, TTabsModel& tabs) : window_(window), tabs_(tabs) {}

    // Answers the dialog once the user has; a page that asked to be left alone, or whose tab
    // is closing, gets it cancelled at once.
    void ScriptDialog(TEngineView* view, TScriptDialog& dialog);
    // Ends the view's open dialogs as cancelled; with block, the page it shows asks no more.
    void Dismiss(TEngineView* view, bool block);
    // The tab goes: what its views ask goes unanswered, and they ask nothing more.
    void TabClosing(TBrowserTab& tab);
    // Ends every open dialog (the window closes).
    void DismissAll();
    bool AnyOpen() const { return !open_.empty(); }
    // Credentials typed here answer the one request that asked for them; they are kept
    // nowhere else.
    bool Credentials(const TAuthRequest& request, std::string& user, std::string& password);
    void CloseRequested(TEngineView* view);

private:
    // What the view's page has asked: counted per page shown, so that a new page starts afresh.
    static TEngineView::TDialogsAsked& AsksOf(TEngineView* view);

    TWindowCommands& window_;
    TTabsModel& tabs_;
    std::vector<std::pair<TEngineView*, TTabDialog*>> open_;
    // The last answer given to a server: asked again at once for the same place, the server
    // refused it. The password is not kept.
    struct TLastSignIn {
        std::string host;
        int port = 0;
        std::string realm;
        std::string user;
        qint64 at = 0;  // ms since the epoch
    } lastSignIn_;
};
