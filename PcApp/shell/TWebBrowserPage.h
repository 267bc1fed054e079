#pragma once

#include <QWebPage>
#include <functional>
#include <string>

#include "shell/TEngineView.h"

// The compatibility engine's page: it hands the page's requests that the shell answers (new
// windows, script dialogs, navigations) to its view's events, and supplies a readable error
// page for a page that cannot be loaded (a refused certificate included), where the engine
// shows nothing of its own.
class TWebBrowserPage : public QWebPage {
public:
    // The engine's user agent, for the browser's own requests on behalf of the page.
    using QWebPage::userAgentForUrl;
    TWebBrowserPage(TEngineView* owner, QObject* parent);
    // Set by the view: the page of a new view for a window a script opens, or nullptr.
    std::function<QWebPage*()> OpenWindow;
    // Set by the view: a clicked link asks for a new window at this address.
    std::function<void(const std::string& url)> OpenLinkWindow;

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
    TEngineView* owner_;
    // A navigation was just let through: the engine's next confirm, before the event loop runs
    // again, is its question before leaving the page, with the page's own words in it.
    bool leaving_ = false;
};
