#pragma once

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
};
