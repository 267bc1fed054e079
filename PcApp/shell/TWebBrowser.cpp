#include "shell/TWebBrowser.h"

#include <QNetworkReply>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

namespace {

// The compatibility engine shows nothing of its own for a page that cannot be loaded (a
// refused certificate included); this page supplies a readable error page instead.
class TWebBrowserPage : public QWebPage {
public:
    using QWebPage::QWebPage;

    bool supportsExtension(Extension extension) const override {
        return extension == ErrorPageExtension;
    }

    bool extension(Extension extension, const ExtensionOption* option,
                   ExtensionReturn* output) override {
        if (extension != ErrorPageExtension || !option || !output) return false;
        const auto* error = static_cast<const ErrorPageExtensionOption*>(option);
        auto* page = static_cast<ErrorPageExtensionReturn*>(output);
        const QString url = error->url.toString().toHtmlEscaped();
        page->baseUrl = error->url;
        page->contentType = QStringLiteral("text/html");
        page->encoding = QStringLiteral("utf-8");
        page->content =
            QStringLiteral(
                "<!DOCTYPE html><html><head><meta "
                "charset=\"utf-8\"><title>无法访问此网页</title></head>"
                "<body style=\"font-family:sans-serif;margin:40px\"><h2>无法访问此网页</h2>"
                "<p>%1</p><p style=\"color:#666\">%2</p></body></html>")
                .arg(url, error->errorString.toHtmlEscaped())
                .toUtf8();
        return true;
    }
};

}  // namespace

TWebBrowser::TWebBrowser(QNetworkAccessManager* network, QWidget* parent)
    : view_(new QWebView(parent)) {
    auto* page = new TWebBrowserPage(view_);
    page->setNetworkAccessManager(network);
    view_->setPage(page);
    page->settings()->setDefaultTextEncoding(QStringLiteral("gb2312"));
    QObject::connect(view_, &QWebView::urlChanged, this, [this](const QUrl& url) {
        if (OnAddressChange) OnAddressChange(url.toString().toStdString());
    });
    QObject::connect(view_, &QWebView::titleChanged, this, [this](const QString& title) {
        if (OnTitleChange) OnTitleChange(title.toStdString());
    });
    QObject::connect(view_, &QWebView::loadStarted, this, [this] {
        if (OnLoadingStateChange) OnLoadingStateChange(true);
    });
    QObject::connect(view_, &QWebView::loadFinished, this, [this](bool) {
        if (OnLoadingStateChange) OnLoadingStateChange(false);
        if (OnDocumentComplete) OnDocumentComplete(Url());
    });
    QObject::connect(page, &QWebPage::statusBarMessage, this, [this](const QString& text) {
        if (OnStatusMessage) OnStatusMessage(text.toStdString());
    });
    QObject::connect(page, &QWebPage::linkHovered, this,
                     [this](const QString& link, const QString&, const QString&) {
                         if (OnStatusMessage) OnStatusMessage(link.toStdString());
                     });
}

TWebBrowser::~TWebBrowser() {
    delete view_.data();
}

QWidget* TWebBrowser::Widget() {
    return view_;
}

void TWebBrowser::Load(const std::string& url) {
    view_->load(QUrl::fromUserInput(QString::fromStdString(url)));
}

std::string TWebBrowser::Url() const {
    const QUrl url = view_->url();
    return url.isEmpty() ? std::string("about:blank") : url.toString().toStdString();
}

std::string TWebBrowser::Title() const {
    return view_->title().toStdString();
}
void TWebBrowser::GoBack() {
    view_->back();
}
void TWebBrowser::GoForward() {
    view_->forward();
}
void TWebBrowser::Reload() {
    view_->reload();
}
void TWebBrowser::StopLoad() {
    view_->stop();
}
