#pragma once

#include <QWebPage>
#include <functional>
#include <string>

class TChildSession;

// The compatibility engine's page in its process: what the engine asks synchronously (script
// dialogs, new windows, main-frame navigations) becomes a question to the browser that the
// engine waits for, and a page that cannot be loaded shows a readable error page, where the
// engine shows nothing of its own.
class TChildWebPage : public QWebPage {
public:
    // The engine's user agent, for the requests the process makes on the page's behalf.
    using QWebPage::userAgentForUrl;
    TChildWebPage(TChildSession& session, int id, QObject* parent);

    bool supportsExtension(Extension extension) const override;
    bool extension(Extension extension, const ExtensionOption* option,
                   ExtensionReturn* output) override;

protected:
    QWebPage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;
    void javaScriptAlert(QWebFrame* frame, const QString& message) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& message) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(const QString& message, int line, const QString& source) override;

private:
    // The answer to a script dialog: accepted, and the text of a prompt.
    std::pair<bool, QString> Dialog(int kind, QWebFrame* frame, const QString& message,
                                    const QString& text = {});

    TChildSession& session_;
    const int id_;
    // A navigation was just let through: the engine's next confirm, before the event loop runs
    // again, is its question before leaving the page, with the page's own words in it.
    bool leaving_ = false;
};
