#pragma once

#include <QWebEnginePage>

class TChromium;

// The Chromium engine's page: it hands the page's requests that the shell answers (new
// windows, script dialogs, credentials, closing, navigations) to its view's events, and keeps
// the engine's own refusal of untrusted certificates (the engine's error page shows).
class TChromiumPage : public QWebEnginePage {
public:
    TChromiumPage(QWebEngineProfile* profile, TChromium* owner, QObject* parent);
    TChromium* Owner() const { return owner_; }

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
    TChromium* owner_;
};
