/*
 * Answers the engine's callbacks for a page through its owning TEngineView. Navigations, script
 * dialogs, credentials, close requests and console lines go to the view's handlers and helpers.
 * New windows and certificate refusals go to the OpenWindow and CertificateRefused hooks that the
 * view sets. The callbacks that use the owner do so without a null check, so the owner must
 * outlive the page.
 */
#include "shell/TChromiumPage.h"

#include <QAuthenticator>
#include <QCoreApplication>

namespace {

// The engine asks before leaving a page through its confirm dialog, with its own English
// text; the shell shows its own question for it.
bool IsLeavePageQuestion(const QString& message) {
    // Compares against the engine's text as translated for the running language, so the match
    // still holds when a translation of that text is installed.
    return message ==
           QCoreApplication::translate("QWebEnginePage",
                                       "Are you sure you want to leave this page? Changes that "
                                       "you made may not be saved.");
}

}  // namespace

TChromiumPage::TChromiumPage(QWebEngineProfile* profile, TEngineView* owner, QObject* parent)
    : QWebEnginePage(profile, parent), owner_(owner) {
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator) {
                std::string user;
                std::string password;
                // port(80) gives 80 when the address names no port.
                const TAuthRequest request{url.host().toStdString(), url.port(80),
                                           authenticator->realm().toStdString()};
                // Credentials are filled in only when a handler exists and answers true.
                if (owner_->OnAuthRequired && owner_->OnAuthRequired(request, user, password)) {
                    authenticator->setUser(QString::fromStdString(user));
                    authenticator->setPassword(QString::fromStdString(password));
                } else {
                    *authenticator = QAuthenticator();  // cancels the request
                }
            });
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] {
        if (owner_->OnCloseRequested) owner_->OnCloseRequested();
    });
}

QWebEnginePage* TChromiumPage::createWindow(WebWindowType type) {
    // Without the hook the window is refused: nullptr tells the engine that no page will show it.
    if (!OpenWindow) return nullptr;
    TNewWindowRequest request;
    // Only a background tab becomes Background; windows, dialogs and foreground tabs are all
    // Foreground. The url stays empty because the engine loads the returned page itself.
    request.disposition = type == WebBrowserBackgroundTab
                              ? TNewWindowRequest::TDisposition::Background
                              : TNewWindowRequest::TDisposition::Foreground;
    return OpenWindow(request);
}

bool TChromiumPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // Only main-frame navigations are asked about; frame loads always proceed, as does every
    // navigation when no handler is set.
    if (isMainFrame && owner_->OnBeforeBrowse)
        return owner_->OnBeforeBrowse(url.toString().toStdString());
    return true;
}

void TChromiumPage::javaScriptAlert(const QUrl& origin, const QString& message) {
    owner_->AskScriptDialog(TScriptDialog::TKind::Alert, origin.toString().toStdString(),
                            message.toStdString());
}

bool TChromiumPage::javaScriptConfirm(const QUrl& origin, const QString& message) {
    const std::string from = origin.toString().toStdString();
    // The engine's leave-page question goes out as BeforeUnload with no message, so that the shell
    // shows its own text.
    if (IsLeavePageQuestion(message))
        return owner_->AskScriptDialog(TScriptDialog::TKind::BeforeUnload, from, "").accepted;
    return owner_->AskScriptDialog(TScriptDialog::TKind::Confirm, from, message.toStdString())
        .accepted;
}

bool TChromiumPage::javaScriptPrompt(const QUrl& origin, const QString& message,
                                     const QString& defaultValue, QString* result) {
    const TScriptDialog answer =
        owner_->AskScriptDialog(TScriptDialog::TKind::Prompt, origin.toString().toStdString(),
                                message.toStdString(), defaultValue.toStdString());
    // result is written only on acceptance; a cancelled prompt leaves it as it was.
    if (answer.accepted && result) *result = QString::fromStdString(answer.text);
    return answer.accepted;
}

bool TChromiumPage::certificateError(const QWebEngineCertificateError&) {
    if (CertificateRefused) CertificateRefused();
    // The hook is told first, and false then refuses the certificate, so the engine shows its
    // error page.
    return false;
}

void TChromiumPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                             int, const QString&) {
    // Level, line and source are dropped, because ConsoleLine only looks for the popup-blocked
    // mark at the start of the message.
    owner_->ConsoleLine(message.toStdString());
}
