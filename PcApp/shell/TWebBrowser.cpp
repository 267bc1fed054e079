/*
 * Puts a Qt WebKit QWebView behind the shell's engine interface. The constructor builds the view
 * and a TWebBrowserPage, sets the page's settings, and turns the engine's signals into the On...
 * callbacks the shell assigns. Views share one QNetworkAccessManager, so each network-level
 * handler first checks that a reply belongs to this view's page. Per-load state lives in refused_
 * and certificates_: both are reset when a load starts and read when it finishes. New windows,
 * downloads and context menus are gathered into request structs and handed to the shell.
 */
#include "shell/TWebBrowser.h"

#include <QAuthenticator>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QUrl>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebSettings>
#include <QWebView>
#include <memory>

#include "shell/CookieHeader.h"
#include "shell/EngineState.h"
#include "shell/TWebBrowserPage.h"

TWebBrowser::TWebBrowser(QNetworkAccessManager* network, QWidget* parent)
    : view_(new QWebView(parent)) {
    // A view whose widget goes first (with its window) must not delete it again.
    QObject::connect(view_, &QObject::destroyed, this, [this] { widgetGone_ = true; });
    auto* page = new TWebBrowserPage(this, view_);
    // Runs when script opens a window. The shell's OnNewWindow supplies the view, which must be a
    // TWebBrowser, because its QWebPage is handed back to the engine. A null result (no callback,
    // a refusal, another engine's view) means the engine opens no window.
    page->OpenWindow = [this]() -> QWebPage* {
        auto* view =
            OnNewWindow ? dynamic_cast<TWebBrowser*>(OnNewWindow(TNewWindowRequest{})) : nullptr;
        if (!view) return nullptr;
        // Lets the shell tell, through OpenedByScript(), a window opened by script apart from one
        // opened from a link.
        view->MarkOpenedByScript();
        return view->Page();
    };
    // A link that targets a new window opens it in the foreground.
    page->OpenLinkWindow = [this](const std::string& url) { RequestLinkWindow(url, false); };
    page->setNetworkAccessManager(network);
    view_->setPage(page);
    output_ = std::make_unique<TWebBrowserOutput>(view_);
    page->settings()->setDefaultTextEncoding(QString::fromLatin1(kDefaultTextEncoding));
    // The shell decides about every new window and every page that closes itself.
    page->settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    page->settings()->setAttribute(QWebSettings::JavascriptCanCloseWindows, true);
    // Every document, a frame's too, reports the windows the engine refuses.
    auto reportPopups = [](QWebFrame* frame) {
        // This signal fires before each new document's scripts run, so the report script is
        // injected again after every navigation.
        QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, frame, [frame] {
            frame->evaluateJavaScript(QString::fromStdString(PopupReportScript()));
        });
    };
    reportPopups(page->mainFrame());
    // Frames created later get the same hook.
    QObject::connect(page, &QWebPage::frameCreated, page, reportPopups);
    QObject::connect(view_, &QWebView::urlChanged, this, [this](const QUrl& url) {
        if (OnAddressChange) OnAddressChange(url.toString().toStdString());
    });
    QObject::connect(view_, &QWebView::titleChanged, this, [this](const QString& title) {
        if (OnTitleChange) OnTitleChange(title.toStdString());
    });
    // Only replies for this view's main frame count; subresources and other views' requests are
    // ignored. A status of 400 or more marks the URL as refused: for example, a 404 page that the
    // engine still reports as loaded.
    QObject::connect(network, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
        if (!view_ || reply->request().originatingObject() != view_->page()->mainFrame()) return;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400)
            refused_.insert(reply->url());
    });
    QObject::connect(view_, &QWebView::loadStarted, this, [this] {
        // Refusals and certificate state belong to one load, so they are reset at its start.
        refused_.clear();
        certificates_.Started();
        if (OnLoadingStateChange) OnLoadingStateChange(true);
    });
    QObject::connect(view_, &QWebView::loadFinished, this, [this](bool ok) {
        certificates_.Finished(ok);
        // Success needs both the engine's ok and an unrefused final URL. Example: a 404 page
        // finishes with ok=true, but the shell is told false.
        if (OnLoadFinished) OnLoadFinished(Url(), ok && !refused_.contains(view_->url()));
        const QStringList report =
            ok ? view_->page()
                     ->mainFrame()
                     ->evaluateJavaScript(QString::fromLatin1(IconLinkScript()))
                     .toStringList()
               : QStringList();
        // The icon script's result is used only when it holds exactly two strings; the first is
        // normalised through QUrl.
        if (OnIconUrl && report.size() == 2)
            OnIconUrl(QUrl(report[0]).toString().toStdString(), report[1].toStdString());
        // The loading state turns false before OnDocumentComplete, so the shell sees the load as
        // ended when that runs.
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
    QObject::connect(page, &QWebPage::windowCloseRequested, this, [this] {
        if (OnCloseRequested) OnCloseRequested();
    });
    // The engine's views share one network access; each answers the requests of its own page.
    // A certificate error is never ignored: the request fails, and the page is not verified.
    QObject::connect(network, &QNetworkAccessManager::sslErrors, this,
                     [this](QNetworkReply* reply, const QList<QSslError>&) {
                         auto* frame =
                             qobject_cast<QWebFrame*>(reply->request().originatingObject());
                         // Only requests from this view's own frames affect its certificate state.
                         if (view_ && frame && frame->page() == view_->page())
                             certificates_.Error();
                     });
    QObject::connect(network, &QNetworkAccessManager::authenticationRequired, this,
                     [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                         auto* frame =
                             qobject_cast<QWebFrame*>(reply->request().originatingObject());
                         if (!view_ || !frame || frame->page() != view_->page() || !OnAuthRequired)
                             return;
                         const QUrl url = reply->url();
                         const TAuthRequest request{url.host().toStdString(),
                                                    url.port(url.scheme() == "https" ? 443 : 80),
                                                    authenticator->realm().toStdString()};
                         std::string user;
                         std::string password;
                         // The credentials are filled in only when the callback accepts; otherwise
                         // the authenticator is left untouched.
                         if (OnAuthRequired(request, user, password)) {
                             authenticator->setUser(QString::fromStdString(user));
                             authenticator->setPassword(QString::fromStdString(password));
                         }
                     });
    // Whatever the engine would not show (a file, an attachment) is a download, which the
    // browser makes itself with the page's cookies.
    page->setForwardUnsupportedContent(true);
    QObject::connect(page, &QWebPage::unsupportedContent, this, [this](QNetworkReply* reply) {
        // The raw Content-Disposition header goes to the shell as it stands; a missing
        // Content-Length reads as 0.
        RequestDownload(reply->request(), reply->rawHeader("Content-Disposition").toStdString(),
                        reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        // The engine's reply is aborted because the shell fetches the file itself with the cookies
        // gathered in RequestDownload.
        reply->abort();
    });
    QObject::connect(page, &QWebPage::downloadRequested, this,
                     [this](const QNetworkRequest& request) { RequestDownload(request, "", 0); });
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!OnContextMenu) return;
        // The hit test uses view coordinates; only the menu position is mapped to the screen.
        const QWebHitTestResult hit = view_->page()->mainFrame()->hitTestContent(at);
        TContextMenuData menu;
        const QPoint global = view_->mapToGlobal(at);
        menu.globalX = global.x();
        menu.globalY = global.y();
        menu.linkUrl = hit.linkUrl().toString().toStdString();
        menu.imageUrl = hit.imageUrl().toString().toStdString();
        menu.selectedText = view_->page()->selectedText().toStdString();
        menu.editable = hit.isContentEditable();
        OnContextMenu(menu);
    });
    view_->installEventFilter(this);
}

TWebBrowser::~TWebBrowser() {
    // widgetGone_ is set when the view is destroyed, so a view already deleted by its parent is
    // not deleted a second time.
    if (!widgetGone_) delete view_.data();
}

bool TWebBrowser::eventFilter(QObject* watched, QEvent* event) {
    // A middle click or a Ctrl+click on a link opens it in a background tab, as in the
    // Chromium engine; the engine itself would follow it in this tab.
    if (watched != view_ || (event->type() != QEvent::MouseButtonPress &&
                             event->type() != QEvent::MouseButtonRelease)) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool modified =
        mouse->button() == Qt::MiddleButton ||
        (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier));
    // Plain left clicks go to the engine unchanged.
    if (!modified) return false;
    const QUrl link = view_->page()->mainFrame()->hitTestContent(mouse->pos()).linkUrl();
    // Clicks that miss a link also pass through.
    if (link.isEmpty()) return false;
    // The press is consumed as well, so the engine never starts following the link; the tab opens
    // once, on release.
    if (event->type() == QEvent::MouseButtonRelease)
        RequestLinkWindow(link.toString().toStdString(), true);
    return true;
}

void TWebBrowser::RequestLinkWindow(const std::string& url, bool background) {
    if (!OnNewWindow) return;
    TNewWindowRequest request;
    request.disposition = background ? TNewWindowRequest::TDisposition::Background
                                     : TNewWindowRequest::TDisposition::Foreground;
    request.url = url;
    request.fromLinkClick = true;
    // The returned view loads the URL itself; a null view means the shell refused the window.
    if (TEngineView* view = OnNewWindow(request)) view->Load(url);
}

void TWebBrowser::RequestDownload(const QNetworkRequest& request, const std::string& disposition,
                                  int64_t totalBytes) {
    if (!OnDownloadRequested || !view_) return;
    TDownloadRequest download;
    download.url = request.url().toString().toStdString();
    download.contentDisposition = disposition;
    // Negative lengths are clamped to 0, the same value used for an unknown size.
    download.totalBytes = std::max<int64_t>(0, totalBytes);
    // The cookies are taken from this page's jar for the download URL, so the shell's request
    // carries the page's session.
    download.cookies = CookieHeader(
        view_->page()->networkAccessManager()->cookieJar()->cookiesForUrl(request.url()));
    download.referrer = request.rawHeader("Referer").toStdString();
    // A request without a Referer header falls back to the current page's URL.
    if (download.referrer.empty()) download.referrer = Url();
    download.userAgent = request.rawHeader("User-Agent").toStdString();
    OnDownloadRequested(download);
}

QWidget* TWebBrowser::Widget() {
    return view_;
}

QWebPage* TWebBrowser::Page() const {
    return view_ ? view_->page() : nullptr;
}

void TWebBrowser::Load(const std::string& url) {
    view_->load(QUrl::fromUserInput(QString::fromStdString(url)));
}

std::string TWebBrowser::Url() const {
    const QUrl url = view_->url();
    // A view that has loaded nothing reports about:blank instead of an empty string.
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

bool TWebBrowser::CanGoBack() const {
    // Unlike navigation calls, this is safe to call after the view is gone: it then returns false.
    return view_ && view_->history()->canGoBack();
}

std::string TWebBrowser::EntryUrl(int offset) const {
    return view_ ? HistoryEntryUrl(*view_->history(), offset) : std::string();
}

void TWebBrowser::GoBy(int offset) {
    HistoryGoBy(*view_->history(), offset);
}

bool TWebBrowser::CanGoForward() const {
    return view_ && view_->history()->canGoForward();
}

void TWebBrowser::Reload() {
    // The engine's plain reload answers from its disk cache when the server gave no validators:
    // the user asked for the page as the server has it now.
    view_->page()->triggerAction(QWebPage::ReloadAndBypassCache);
}

void TWebBrowser::StopLoad() {
    view_->stop();
}

void TWebBrowser::EditCommand(TEditCommand command) {
    static const QWebPage::WebAction actions[] = {QWebPage::Cut, QWebPage::Copy, QWebPage::Paste,
                                                  QWebPage::SelectAll};
    // The command's value indexes the array, so TEditCommand must run 0–3 in the order cut, copy,
    // paste, select all.
    view_->page()->triggerAction(actions[static_cast<int>(command)]);
}

void TWebBrowser::SaveTarget(TSaveTarget target) {
    // The engine's own save action ends in its download request, which the browser takes.
    view_->page()->triggerAction(target == TSaveTarget::Image ? QWebPage::DownloadImageToDisk
                                                              : QWebPage::DownloadLinkToDisk);
}

void TWebBrowser::Find(const std::string& text, bool forward, bool matchCase,
                       std::function<void(bool found)> found) {
    QWebPage::FindFlags flags = QWebPage::FindWrapsAroundDocument;
    if (!forward) flags |= QWebPage::FindBackward;
    if (matchCase) flags |= QWebPage::FindCaseSensitively;
    const QString needle = QString::fromStdString(text);
    // Every match marked, as in the other engine; the current one selected.
    view_->page()->findText(QString(), QWebPage::HighlightAllOccurrences);
    view_->page()->findText(needle, flags | QWebPage::HighlightAllOccurrences);
    const bool result = view_->page()->findText(needle, flags);
    if (found) found(result);
}

void TWebBrowser::StopFind() {
    view_->page()->findText(QString(), QWebPage::HighlightAllOccurrences);
    // The first call clears the highlights and the second clears the selection.
    view_->page()->findText(QString());
}

void TWebBrowser::SetZoomFactor(double factor) {
    view_->setZoomFactor(factor);
}

std::string TWebBrowser::SaveHistory() const {
    return HistoryBytes(*view_->history());
}

void TWebBrowser::RestoreHistory(const std::string& state, int scrollX, int scrollY) {
    LoadHistoryBytes(*view_->history(), state);
    // With no scroll position to restore, there is nothing to wait for.
    if (scrollX == 0 && scrollY == 0) return;
    ScrollAfterNextLoad(view_.data(), &QWebView::loadFinished, [this, scrollX, scrollY] {
        view_->page()->mainFrame()->setScrollPosition(QPoint(scrollX, scrollY));
    });
}

void TWebBrowser::AskDocumentSource(bool fetch,
                                    std::function<void(const TDocumentSource&)> answer) {
    TDocumentSource source = DocumentSourceOf(view_->page()->mainFrame()->evaluateJavaScript(
        QString::fromStdString(DocumentSourceScript(false))));
    // When the script found a declaration in the page, or no fetch is wanted, the answer is given
    // at once.
    if (source.declaredInPage || !fetch) return answer(source);
    // The engine's XMLHttpRequest hides the response's Content-Type behind an overridden one;
    // its network access asks again instead, with the page's cookies, from its disk cache when
    // that holds the page.
    constexpr qint64 kSample = 65536;
    QNetworkRequest request(view_->url());
    // The cache is preferred, so a page held on disk is not fetched from the server again.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setRawHeader(
        "User-Agent",
        static_cast<TWebBrowserPage*>(view_->page())->userAgentForUrl(view_->url()).toUtf8());
    QNetworkReply* reply = view_->page()->networkAccessManager()->get(request);
    // The buffer is shared by the readyRead handler and finish, which outlive this call.
    auto bytes = std::make_shared<QByteArray>();
    // Once, at the end of the document or of the sample, whichever comes first.
    const auto finish = [reply, bytes, answer, source, view = QPointer<QWebView>(view_)] {
        // finish can run twice (at the sample size and again on finished). The answered property
        // allows one answer, and the view check stops an answer after the view is gone.
        if (!reply->property("answered").toBool() && view) {
            reply->setProperty("answered", true);
            TDocumentSource fetched = source;
            fetched.contentType =
                reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
            fetched.bytes = bytes->left(kSample).toStdString();
            answer(fetched);
        }
        // deleteLater is used because finish runs inside the reply's own signal handlers; a second
        // call is harmless.
        reply->deleteLater();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, bytes, finish] {
        bytes->append(reply->readAll());
        if (bytes->size() >= kSample) finish();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, finish);
}

void TWebBrowser::ReadDocumentAs(const std::string& charset) {
    view_->page()->mainFrame()->evaluateJavaScript(QString::fromStdString(ReadAsScript(charset)));
}

void TWebBrowser::SetTextEncoding(const std::string& charset) {
    view_->page()->settings()->setDefaultTextEncoding(QString::fromStdString(charset));
}

bool TWebBrowser::CertificateVerified() const {
    // Returns false once the view is gone; otherwise certificates_ judges by the current URL's
    // scheme.
    return view_ && certificates_.Verified(view_->url().scheme());
}

void TWebBrowser::SetPopupsAllowed(bool allowed) {
    view_->page()->settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, allowed);
}

std::string TWebBrowser::TextEncoding() const {
    return view_->page()->settings()->defaultTextEncoding().toStdString();
}

void TWebBrowser::AskPageState(std::function<void(const TPageState&)> answer) {
    // Answered synchronously, before this returns, from the script's result in the main frame.
    answer(PageStateOf(
        view_->page()->mainFrame()->evaluateJavaScript(QString::fromLatin1(PageStateScript())),
        false));
}
