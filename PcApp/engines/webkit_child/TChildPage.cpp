/*
 * Wraps one engine view, or an inspector of another page, as a native window that the browser
 * embeds in a tab. The constructor registers the window's id with the session's keyboard and tells
 * the browser that id. Connect turns the view's signals, the shared network's signals and the
 * page's own events into messages tagged with this page's number. Handle carries out the browser's
 * commands on the view and passes the remaining output requests to TChildOutput. An inspector page
 * answers only the show command, because it has no view, engine page, input or output.
 */
#include "engines/webkit_child/TChildPage.h"

#include <QAuthenticator>
#include <QNetworkReply>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebInspector>
#include <QWebSettings>
#include <QWebView>
#include <algorithm>

#include "engines/shared/MessageFields.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit_child/TChildInput.h"
#include "engines/webkit_child/TChildKeyboard.h"
#include "engines/webkit_child/TChildNetwork.h"
#include "engines/webkit_child/TChildOutput.h"
#include "engines/webkit_child/TChildSession.h"
#include "engines/webkit_child/TChildWebPage.h"

namespace M = WebKitMessages;
using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Number;
using MessageFields::Text;

// For an inspector, view_, page_, input_ and output_ stay null; Handle relies on the null view to
// refuse every other command.
TChildPage::TChildPage(TChildSession& session, int id, TChildPage* inspected)
    : session_(session), id_(id) {
    if (inspected) {
        // The inspector needs the page's developer extras; they stay off until the user asks.
        inspected->WebPage()->settings()->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
        inspector_ = new QWebInspector;
        inspector_->setPage(inspected->WebPage());
        window_ = inspector_;
    } else {
        view_ = new QWebView;
        page_ = new TChildWebPage(session, id, view_);
        // All pages share the session's one network, so cookies, cache and proxy are common to
        // them.
        page_->setNetworkAccessManager(&session.Network());
        view_->setPage(page_);
        window_ = view_;
        Connect();
        input_ = std::make_unique<TChildInput>(session, id, view_);
        output_ = std::make_unique<TChildOutput>(session, view_);
    }
    // The window exists but is not mapped until the browser has put it into its tab: it never
    // shows outside the browser's window.
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    // winId gives the window a native id; the browser needs that id to embed the window, and the
    // keyboard needs it to route keys.
    session_.Keyboard().Add(window_->winId());
    Send({{"t", M::kWindow}, {"xid", static_cast<int64_t>(window_->winId())}});
}

TChildPage::~TChildPage() {
    // The id is taken while the window still exists; deleting window_ removes the view or the
    // inspector with it.
    session_.Keyboard().Remove(window_->winId());
    delete window_;
}

QWebPage* TChildPage::WebPage() const {
    // Null for an inspector page.
    return page_;
}

void TChildPage::Send(nlohmann::json message, const std::string& data) {
    // Every message from a page carries its number, so the browser knows which tab it belongs to.
    message["page"] = id_;
    session_.Send(message, data);
}

void TChildPage::Connect() {
    QWebSettings* settings = page_->settings();
    // Used for documents that name no charset; the kEncoding command replaces it later.
    settings->setDefaultTextEncoding(QString::fromLatin1(kDefaultTextEncoding));
    // The browser decides about every new window and every page that closes itself.
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebSettings::JavascriptCanCloseWindows, true);
    // Every document, a frame's too, reports the windows the engine refuses.
    auto reportPopups = [](QWebFrame* frame) {
        QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, frame, [frame] {
            // The script runs again for each new document, because clearing the window object
            // means the frame's previous scripts are gone.
            frame->evaluateJavaScript(QString::fromStdString(PopupReportScript()));
        });
    };
    reportPopups(page_->mainFrame());
    // Frames created later get the same hook; the main frame exists already and is hooked directly
    // above.
    connect(page_, &QWebPage::frameCreated, page_, reportPopups);
    // The list goes first: what the browser does on an address or a finished load may ask it.
    connect(view_, &QWebView::urlChanged, this, [this](const QUrl& url) {
        // The history goes out before the address, so it is already current when the browser acts
        // on the new address.
        SendHistory();
        Send({{"t", M::kUrl}, {"url", url.toString().toStdString()}});
    });
    connect(view_, &QWebView::titleChanged, this, [this](const QString& title) {
        Send({{"t", M::kTitle}, {"title", title.toStdString()}});
    });
    QNetworkAccessManager* network = &session_.Network();
    connect(network, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
        // The network is shared, so replies from other pages and from subframes are ignored here,
        // as are replies that arrive after the view is gone.
        if (!view_ || reply->request().originatingObject() != page_->mainFrame()) return;
        // The engine reports such a load as successful; remembering the address lets loadFinished
        // report it as failed, e.g. a 404 page with a body.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400)
            refused_.insert(reply->url());
    });
    connect(view_, &QWebView::loadStarted, this, [this] {
        // Errors from an earlier load must not mark this one as failed.
        refused_.clear();
        certificates_.Started();
        Send({{"t", M::kLoading}, {"on", true}});
    });
    connect(view_, &QWebView::loadFinished, this, [this](bool ok) {
        certificates_.Finished(ok);
        const QStringList icon =
            ok ? page_->mainFrame()
                     ->evaluateJavaScript(QString::fromLatin1(IconLinkScript()))
                     .toStringList()
               : QStringList();
        const std::string url = view_->url().toString().toStdString();
        SendHistory();
        Send({{"t", M::kFinished},
              {"url", url.empty() ? std::string("about:blank") : url},
              {"ok", ok && !refused_.contains(view_->url())},
              {"verified", certificates_.Verified(view_->url().scheme())},
              {"iconPage", icon.size() == 2 ? QUrl(icon[0]).toString().toStdString() : ""},
              {"icon", icon.size() == 2 ? icon[1].toStdString() : ""}});
    });
    connect(page_, &QWebPage::statusBarMessage, this, [this](const QString& text) {
        Send({{"t", M::kStatus}, {"text", text.toStdString()}});
    });
    connect(page_, &QWebPage::linkHovered, this,
            [this](const QString& link, const QString&, const QString&) {
                Send({{"t", M::kStatus}, {"text", link.toStdString()}});
            });
    connect(page_, &QWebPage::windowCloseRequested, this, [this] {
        Send({{"t", M::kCloseRequested}});
    });
    // The engine's pages share one network access; each answers the requests of its own page.
    // A certificate error is never ignored: the request fails, and the page is not verified.
    connect(network, &QNetworkAccessManager::sslErrors, this,
            [this](QNetworkReply* reply, const QList<QSslError>&) {
                auto* frame = qobject_cast<QWebFrame*>(reply->request().originatingObject());
                // Only the error is recorded; the reply is not told to ignore it, so the request
                // fails.
                if (frame && frame->page() == page_) certificates_.Error();
            });
    connect(network, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                auto* frame = qobject_cast<QWebFrame*>(reply->request().originatingObject());
                if (!frame || frame->page() != page_) return;
                const QUrl url = reply->url();
                // Ask blocks until the browser answers, while the engine is still inside this
                // signal, so the credentials are set before the request goes on.
                const nlohmann::json answer = session_.Ask(
                    {{"page", id_},
                     {"kind", M::kAuth},
                     {"host", url.host().toStdString()},
                     {"port", url.port(url.scheme() == QLatin1String("https") ? 443 : 80)},
                     {"realm", authenticator->realm().toStdString()}});
                // When the user declines or the browser has gone, the authenticator is left
                // without credentials.
                if (!Flag(answer, "ok")) return;
                authenticator->setUser(QString::fromStdString(Text(answer, "user")));
                authenticator->setPassword(QString::fromStdString(Text(answer, "password")));
            });
    // Whatever the engine would not show (a file, an attachment) is a download, which the
    // browser makes itself with the page's cookies.
    page_->setForwardUnsupportedContent(true);
    connect(page_, &QWebPage::unsupportedContent, this, [this](QNetworkReply* reply) {
        RequestDownload(reply->request(), reply->rawHeader("Content-Disposition").toStdString(),
                        reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        // Aborting stops the engine's own transfer; the browser downloads the file again itself,
        // using the cookies and headers sent above.
        reply->abort();
    });
    connect(page_, &QWebPage::downloadRequested, this,
            [this](const QNetworkRequest& request) { RequestDownload(request, "", 0); });
    // The view shows no menu of its own; the browser draws one from the hit-test result.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QWebHitTestResult hit = page_->mainFrame()->hitTestContent(at);
        Send({{"t", M::kMenu},
              {"x", at.x()},
              {"y", at.y()},
              {"link", hit.linkUrl().toString().toStdString()},
              {"image", hit.imageUrl().toString().toStdString()},
              {"selected", page_->selectedText().toStdString()},
              {"editable", hit.isContentEditable()}});
    });
}

void TChildPage::SendHistory() {
    QWebHistory* history = view_->history();
    nlohmann::json urls = nlohmann::json::array();
    for (const QWebHistoryItem& item : history->items())
        urls.push_back(item.url().toString().toStdString());
    // The address list lets the browser show the history; the serialized bytes let it restore the
    // history with kRestore.
    Send({{"t", M::kHistory}, {"urls", urls}, {"index", history->currentItemIndex()}},
         HistoryBytes(*history));
}

void TChildPage::RequestDownload(const QNetworkRequest& request, const std::string& disposition,
                                 int64_t totalBytes) {
    std::string referrer = request.rawHeader("Referer").toStdString();
    // Without a Referer header, the current page's address stands in, as the page started the
    // download.
    if (referrer.empty()) referrer = view_->url().toString().toStdString();
    Send({{"t", M::kDownload},
          {"url", request.url().toString().toStdString()},
          {"disposition", disposition},
          {"total", std::max<int64_t>(0, totalBytes)},
          {"cookies", session_.Network().CookieHeaderFor(request.url())},
          {"referrer", referrer},
          {"agent", request.rawHeader("User-Agent").toStdString()}});
}

void TChildPage::Handle(const nlohmann::json& m, const std::string& data) {
    const std::string type = Text(m, "t");
    if (type == M::kShow) {
        // Sizes default to 800×600 and are at least 1×1.
        window_->resize(std::max<int>(1, static_cast<int>(Int(m, "width", 800))),
                        std::max<int>(1, static_cast<int>(Int(m, "height", 600))));
        window_->show();
        return;
    }
    // Everything below needs the view; only kShow applies to an inspector.
    if (!view_) return;  // an inspector takes no page commands
    QWebPage* page = page_;
    if (type == M::kLoad) {
        view_->load(QUrl::fromUserInput(QString::fromStdString(Text(m, "url"))));
    } else if (type == M::kBack) {
        view_->back();
    } else if (type == M::kForward) {
        view_->forward();
    } else if (type == M::kGoBy) {
        HistoryGoBy(*view_->history(), static_cast<int>(Int(m, "offset")));
    } else if (type == M::kReload) {
        // The engine's plain reload answers from its disk cache when the server gave no
        // validators: the user asked for the page as the server has it now.
        page->triggerAction(QWebPage::ReloadAndBypassCache);
    } else if (type == M::kStop) {
        view_->stop();
    } else if (type == M::kEdit) {
        static const QWebPage::WebAction actions[] = {QWebPage::Cut, QWebPage::Copy,
                                                      QWebPage::Paste, QWebPage::SelectAll};
        const int64_t command = Int(m, "command", -1);
        // Commands 0 to 3 stand for cut, copy, paste and select all; any other value does nothing.
        if (command >= 0 && command < 4) page->triggerAction(actions[command]);
    } else if (type == M::kSaveTarget) {
        // The engine's own save action ends in its download request, which the browser takes.
        page->triggerAction(Int(m, "target") == 0 ? QWebPage::DownloadImageToDisk
                                                  : QWebPage::DownloadLinkToDisk);
    } else if (type == M::kFind) {
        QWebPage::FindFlags flags = QWebPage::FindWrapsAroundDocument;
        if (!Flag(m, "forward", true)) flags |= QWebPage::FindBackward;
        if (Flag(m, "matchCase")) flags |= QWebPage::FindCaseSensitively;
        const QString needle = QString::fromStdString(Text(m, "text"));
        // Every match marked, as in the other engine; the current one selected.
        page->findText(QString(), QWebPage::HighlightAllOccurrences);
        page->findText(needle, flags | QWebPage::HighlightAllOccurrences);
        // The search without the highlight flag moves the selection to the next match and tells
        // whether one exists.
        const bool found = page->findText(needle, flags);
        Send({{"t", M::kFound}, {"req", Int(m, "req")}, {"found", found}});
    } else if (type == M::kStopFind) {
        page->findText(QString(), QWebPage::HighlightAllOccurrences);
        // Clears the marks, then the selection.
        page->findText(QString());
    } else if (type == M::kZoom) {
        // Factors are kept between 0.1 and 10, e.g. 25 becomes 10.
        view_->setZoomFactor(std::clamp(Number(m, "factor", 1.0), 0.1, 10.0));
    } else if (type == M::kRestore) {
        QWebHistory* history = view_->history();
        LoadHistoryBytes(*history, data);
        const int x = static_cast<int>(Int(m, "x"));
        const int y = static_cast<int>(Int(m, "y"));
        // A position of 0,0 needs no scroll. Any other position is set later, once the view has
        // finished loading, when the document can be scrolled; the view check skips it if the page
        // has gone.
        if (x != 0 || y != 0) {
            ScrollAfterNextLoad(view_.data(), &QWebView::loadFinished, [this, x, y] {
                if (view_) page_->mainFrame()->setScrollPosition(QPoint(x, y));
            });
        }
    } else if (type == M::kPageState) {
        const TPageState state = PageStateOf(
            page->mainFrame()->evaluateJavaScript(QString::fromLatin1(PageStateScript())), false);
        Send({{"t", M::kPageState},
              {"req", Int(m, "req")},
              {"keepAwake", state.keepAwake},
              {"x", state.scrollX},
              {"y", state.scrollY}});
    } else if (type == M::kEncoding) {
        page->settings()->setDefaultTextEncoding(QString::fromStdString(Text(m, "charset")));
    } else if (type == M::kReadAs) {
        page->mainFrame()->evaluateJavaScript(
            QString::fromStdString(ReadAsScript(Text(m, "charset"))));
    } else if (type == M::kPopups) {
        page->settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows,
                                       Flag(m, "allowed", true));
    } else if (type == M::kFocus) {
        input_->TakeFocus();
    } else {
        // Any other type, including ones TChildOutput does not know, goes to the output handler,
        // which ignores what it does not recognise.
        output_->Handle(id_, m);
    }
}
