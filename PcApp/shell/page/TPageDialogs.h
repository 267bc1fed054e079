#pragma once

#include <QtGlobal>
#include <string>

class TEngineView;
class TFormMain;
struct TAuthRequest;
struct TScriptDialog;

// What a page asks the user through the shell: script dialogs in the program's own message
// boxes, HTTP credentials in "身份认证", and a page that wants to close its window.
class TPageDialogs {
public:
    explicit TPageDialogs(TFormMain& main) : main_(main) {}

    void ScriptDialog(TScriptDialog& dialog);
    // Credentials typed here answer the one request that asked for them; they are kept
    // nowhere else.
    bool Credentials(const TAuthRequest& request, std::string& user, std::string& password);
    void CloseRequested(TEngineView* view);

private:
    TFormMain& main_;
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
