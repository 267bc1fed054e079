#include "shell/TWebBrowserPage.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QWebFrame>

TWebBrowserPage::TWebBrowserPage(TEngineView* owner, QObject* parent)
    : QWebPage(parent), owner_(owner) {}

bool TWebBrowserPage::supportsExtension(Extension extension) const {
    return extension == ErrorPageExtension;
}

bool TWebBrowserPage::extension(Extension extension, const ExtensionOption* option,
                                ExtensionReturn* output) {
    if (extension != ErrorPageExtension || !option || !output) return false;
    const auto* error = static_cast<const ErrorPageExtensionOption*>(option);
    // A file handed to the browser's downloader ends the engine's own load ("interrupted by
    // policy change"): the page stays as it was, with no error page and no history entry.
    constexpr int kFrameLoadInterruptedByPolicyChange = 102;
    if (error->domain == QWebPage::WebKit && error->error == kFrameLoadInterruptedByPolicyChange)
        return false;
    auto* page = static_cast<ErrorPageExtensionReturn*>(output);
    const QString url = error->url.toString().toHtmlEscaped();
    page->baseUrl = error->url;
    page->contentType = QStringLiteral("text/html");
    page->encoding = QStringLiteral("utf-8");
    page->content = QStringLiteral(
                        "<!DOCTYPE html><html><head><meta "
                        "charset=\"utf-8\"><title>无法访问此网页</title></head>"
                        "<body style=\"font-family:sans-serif;margin:40px\"><h2>无法访问此网页</h2>"
                        "<p>%1</p><p style=\"color:#666\">%2</p></body></html>")
                        .arg(url, error->errorString.toHtmlEscaped())
                        .toUtf8();
    return true;
}

QWebPage* TWebBrowserPage::createWindow(WebWindowType) {
    // Only scripts get here: a link with a target is turned into a new window below.
    return OpenWindow ? OpenWindow() : nullptr;
}

bool TWebBrowserPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                              NavigationType type) {
    // No frame: the navigation asks for a new window. A clicked link's address is known now,
    // so the window is opened by address and the engine's own new window is not needed.
    if (!frame && type == NavigationTypeLinkClicked) {
        if (OpenLinkWindow) OpenLinkWindow(request.url().toString().toStdString());
        return false;
    }
    if (frame == mainFrame() && owner_->OnBeforeBrowse &&
        !owner_->OnBeforeBrowse(request.url().toString().toStdString())) {
        return false;
    }
    if (!QWebPage::acceptNavigationRequest(frame, request, type)) return false;
    leaving_ = true;
    QTimer::singleShot(0, this, [this] { leaving_ = false; });
    return true;
}

namespace {
std::string OriginOf(QWebFrame* frame) {
    return frame ? frame->url().toString().toStdString() : std::string();
}
}  // namespace

void TWebBrowserPage::javaScriptAlert(QWebFrame* frame, const QString& message) {
    owner_->AskScriptDialog(TScriptDialog::TKind::Alert, OriginOf(frame), message.toStdString());
}

bool TWebBrowserPage::javaScriptConfirm(QWebFrame* frame, const QString& message) {
    if (leaving_) {
        leaving_ = false;
        return owner_->AskScriptDialog(TScriptDialog::TKind::BeforeUnload, OriginOf(frame), "")
            .accepted;
    }
    return owner_
        ->AskScriptDialog(TScriptDialog::TKind::Confirm, OriginOf(frame), message.toStdString())
        .accepted;
}

bool TWebBrowserPage::javaScriptPrompt(QWebFrame* frame, const QString& message,
                                       const QString& defaultValue, QString* result) {
    const TScriptDialog answer =
        owner_->AskScriptDialog(TScriptDialog::TKind::Prompt, OriginOf(frame),
                                message.toStdString(), defaultValue.toStdString());
    if (answer.accepted && result) *result = QString::fromStdString(answer.text);
    return answer.accepted;
}

void TWebBrowserPage::javaScriptConsoleMessage(const QString& message, int, const QString&) {
    owner_->ConsoleLine(message.toStdString());
}
