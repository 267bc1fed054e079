#include "shell/TChromiumPage.h"

#include <QAuthenticator>
#include <QCoreApplication>

#include "shell/TChromium.h"

namespace {

// The engine asks before leaving a page through its confirm dialog, with its own English
// text; the shell shows its own question for it.
bool IsLeavePageQuestion(const QString& message) {
    return message ==
           QCoreApplication::translate("QWebEnginePage",
                                       "Are you sure you want to leave this page? Changes that "
                                       "you made may not be saved.");
}

}  // namespace

TChromiumPage::TChromiumPage(QWebEngineProfile* profile, TChromium* owner, QObject* parent)
    : QWebEnginePage(profile, parent), owner_(owner) {
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator) {
                std::string user;
                std::string password;
                const TAuthRequest request{url.host().toStdString(), url.port(80),
                                           authenticator->realm().toStdString()};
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
    if (!owner_->OnNewWindow) return nullptr;
    TNewWindowRequest request;
    request.disposition = type == WebBrowserBackgroundTab
                              ? TNewWindowRequest::TDisposition::Background
                              : TNewWindowRequest::TDisposition::Foreground;
    auto* view = dynamic_cast<TChromium*>(owner_->OnNewWindow(request));
    if (!view) return nullptr;
    view->MarkOpenedByScript();
    return view->Page();
}

bool TChromiumPage::acceptNavigationRequest(const QUrl&, NavigationType, bool isMainFrame) {
    if (isMainFrame && owner_->OnBeforeBrowse) owner_->OnBeforeBrowse();
    return true;
}

void TChromiumPage::javaScriptAlert(const QUrl&, const QString& message) {
    TScriptDialog dialog;
    dialog.message = message.toStdString();
    if (owner_->OnScriptDialog) owner_->OnScriptDialog(dialog);
}

bool TChromiumPage::javaScriptConfirm(const QUrl&, const QString& message) {
    TScriptDialog dialog;
    if (IsLeavePageQuestion(message)) {
        dialog.kind = TScriptDialog::TKind::BeforeUnload;
    } else {
        dialog.kind = TScriptDialog::TKind::Confirm;
        dialog.message = message.toStdString();
    }
    if (owner_->OnScriptDialog) owner_->OnScriptDialog(dialog);
    return dialog.accepted;
}

bool TChromiumPage::javaScriptPrompt(const QUrl&, const QString& message,
                                     const QString& defaultValue, QString* result) {
    TScriptDialog dialog;
    dialog.kind = TScriptDialog::TKind::Prompt;
    dialog.message = message.toStdString();
    dialog.defaultText = defaultValue.toStdString();
    if (owner_->OnScriptDialog) owner_->OnScriptDialog(dialog);
    if (dialog.accepted && result) *result = QString::fromStdString(dialog.text);
    return dialog.accepted;
}
