#include "engines/webkit_child/TChildWebPage.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QWebFrame>

#include "engines/shared/MessageFields.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit_child/TChildPage.h"
#include "engines/webkit_child/TChildSession.h"
#include "shell/TEngineView.h"

namespace M = WebKitMessages;
using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Text;

TChildWebPage::TChildWebPage(TChildSession& session, int id, QObject* parent)
    : QWebPage(parent), session_(session), id_(id) {}

bool TChildWebPage::supportsExtension(Extension extension) const {
    return extension == ErrorPageExtension;
}

bool TChildWebPage::extension(Extension extension, const ExtensionOption* option,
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

QWebPage* TChildWebPage::createWindow(WebWindowType) {
    // Only scripts get here: a link with a target is turned into a new window below. The
    // engine needs the page now and in this process, so that the opener can reach it.
    const nlohmann::json answer = session_.Ask({{"page", id_}, {"kind", M::kNewWindow}});
    TChildPage* page = session_.AddPage(static_cast<int>(Int(answer, "page")));
    return page ? page->WebPage() : nullptr;
}

bool TChildWebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                            NavigationType type) {
    const std::string url = request.url().toString().toStdString();
    // No frame: the navigation asks for a new window. A clicked link's address is known now,
    // so the window is opened by address and the engine's own new window is not needed.
    if (!frame && type == NavigationTypeLinkClicked) {
        session_.Send({{"t", M::kLinkWindow}, {"page", id_}, {"url", url}, {"background", false}});
        return false;
    }
    if (frame == mainFrame() &&
        !Flag(session_.Ask({{"page", id_}, {"kind", M::kNavigate}, {"url", url}}), "ok"))
        return false;
    if (!QWebPage::acceptNavigationRequest(frame, request, type)) return false;
    leaving_ = true;
    QTimer::singleShot(0, this, [this] { leaving_ = false; });
    return true;
}

std::pair<bool, QString> TChildWebPage::Dialog(int kind, QWebFrame* frame, const QString& message,
                                               const QString& text) {
    const nlohmann::json answer = session_.Ask({
        {"page", id_},
        {"kind", M::kDialog},
        {"dialog", kind},
        {"origin", frame ? frame->url().toString().toStdString() : std::string()},
        {"message", message.toStdString()},
        {"text", text.toStdString()},
    });
    return {Flag(answer, "accepted"), QString::fromStdString(Text(answer, "text"))};
}

void TChildWebPage::javaScriptAlert(QWebFrame* frame, const QString& message) {
    Dialog(static_cast<int>(TScriptDialog::TKind::Alert), frame, message);
}

bool TChildWebPage::javaScriptConfirm(QWebFrame* frame, const QString& message) {
    if (leaving_) {
        leaving_ = false;
        return Dialog(static_cast<int>(TScriptDialog::TKind::BeforeUnload), frame, QString()).first;
    }
    return Dialog(static_cast<int>(TScriptDialog::TKind::Confirm), frame, message).first;
}

bool TChildWebPage::javaScriptPrompt(QWebFrame* frame, const QString& message,
                                     const QString& defaultValue, QString* result) {
    const auto answer =
        Dialog(static_cast<int>(TScriptDialog::TKind::Prompt), frame, message, defaultValue);
    if (answer.first && result) *result = answer.second;
    return answer.first;
}

void TChildWebPage::javaScriptConsoleMessage(const QString& message, int, const QString&) {
    const std::string line = message.toStdString();
    const std::string mark = kPopupBlockedMark;
    if (line.compare(0, mark.size(), mark) == 0)
        session_.Send({{"t", M::kPopupBlocked}, {"page", id_}, {"url", line.substr(mark.size())}});
}
