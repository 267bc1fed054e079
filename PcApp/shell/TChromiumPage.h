#pragma once

#include <QWebEnginePage>
#include <functional>

#include "shell/TEngineView.h"

// The Chromium engine's page: it hands the page's requests that the shell answers (new
// windows, script dialogs, credentials, closing, navigations) to its view's events, and keeps
// the engine's own refusal of untrusted certificates (the engine's error page shows).
class TChromiumPage : public QWebEnginePage {
public:
    TChromiumPage(QWebEngineProfile* profile, TEngineView* owner, QObject* parent);
    TEngineView* Owner() const { return owner_; }
    // Set by the view: the page of a new view for a window this page opens, or nullptr.
    std::function<QWebEnginePage*(const TNewWindowRequest& request)> OpenWindow;
    // Set by the view: the engine refused an untrusted certificate.
    std::function<void()> CertificateRefused;

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    bool certificateError(const QWebEngineCertificateError&) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    TEngineView* owner_;
};
