/*
 * Binds one QWebEngineView to the shell's engine-view interface. The constructor gives the view
 * its own page, injects the pop-up report script into every frame, and turns the view's and page's
 * signals into the On* callbacks the shell sets, tracking certificate state from load to load.
 * History and page state go through the helpers both engine bindings share. Script queries,
 * searches and the icon lookup answer later, so each holds a QPointer to the view and drops its
 * answer once the view is gone.
 */
#include "shell/TChromium.h"

#include <QTimer>
#include <QUrl>
#include <QWebEngineContextMenuData>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <atomic>

#include "shell/EngineState.h"
#include "shell/TChromiumPage.h"

namespace {

// Each view takes the next id, starting at 1, even when views are made on different threads.
std::atomic<uint32_t> nextBrowserId{1};

}  // namespace

TChromium::TChromium(QWebEngineProfile* profile, QWidget* parent)
    : view_(new QWebEngineView(parent)), id_(nextBrowserId++) {
    // A view whose widget goes first (with its window) must not delete it again.
    QObject::connect(view_, &QObject::destroyed, this, [this] { widgetGone_ = true; });
    auto* page = new TChromiumPage(profile, this, view_);
    // A page script's new window gets its page from a view made by OnNewWindow; with no callback,
    // or a view of another engine, the engine gets no page.
    page->OpenWindow = [this](const TNewWindowRequest& request) -> QWebEnginePage* {
        auto* view = OnNewWindow ? dynamic_cast<TChromium*>(OnNewWindow(request)) : nullptr;
        if (!view) return nullptr;
        view->MarkOpenedByScript();
        return view->Page();
    };
    // A refused certificate marks the current load, so CertificateVerified stays false until the
    // next load starts.
    page->CertificateRefused = [this] { certificates_.Error(); };
    view_->setPage(page);
    output_ = std::make_unique<TChromiumOutput>(page);
    page->settings()->setDefaultTextEncoding(QString::fromLatin1(kDefaultTextEncoding));
    // Pop-ups start allowed; SetPopupsAllowed changes this per view.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    QWebEngineScript popupReport;
    popupReport.setName(QStringLiteral("popup-report"));
    popupReport.setSourceCode(QString::fromStdString(PopupReportScript()));
    popupReport.setInjectionPoint(QWebEngineScript::DocumentCreation);
    popupReport.setWorldId(QWebEngineScript::MainWorld);
    // Injected at document creation in the page's own world, sub-frames included, so it is in
    // place as each document is made.
    popupReport.setRunsOnSubFrames(true);
    page->scripts().insert(popupReport);
    QObject::connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (OnAddressChange) OnAddressChange(url.toString().toStdString());
    });
    // The engine first names a page after its address and only then after its title; the
    // address stands in as the title only for a page that has none once it has loaded.
    QObject::connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        placeholderTitle_ = title == view_->url().toString(QUrl::RemoveScheme).mid(2) ||
                            title == view_->url().toString();
        if (!placeholderTitle_ && OnTitleChange) OnTitleChange(title.toStdString());
    });
    QObject::connect(view_, &QWebEngineView::loadStarted, this, [this] {
        certificates_.Started();
        if (OnLoadingStateChange) OnLoadingStateChange(true);
    });
    QObject::connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        certificates_.Finished(ok);
        // The engine counts an error status from the server as a failed load too.
        if (OnLoadFinished) OnLoadFinished(Url(), ok);
        if (ok) {
            QPointer<QWebEngineView> view = view_;
            // Only a successful load looks for the page's icon link, in the application world.
            view_->page()->runJavaScript(QString::fromLatin1(IconLinkScript()),
                                         QWebEngineScript::ApplicationWorld,
                                         [this, view](const QVariant& found) {
                                             const QStringList report = found.toStringList();
                                             // The answer must be exactly two strings: the icon's
                                             // address, normalised through QUrl, and a second
                                             // value passed on as it is.
                                             if (view && OnIconUrl && report.size() == 2)
                                                 OnIconUrl(QUrl(report[0]).toString().toStdString(),
                                                           report[1].toStdString());
                                         });
        }
        // A page still named after its address when it finishes reports the view's title now,
        // once.
        if (placeholderTitle_) {
            placeholderTitle_ = false;
            if (OnTitleChange) OnTitleChange(view_->title().toStdString());
        }
        // The loading state ends last, after the load, the icon query and the title are handled.
        if (OnLoadingStateChange) OnLoadingStateChange(false);
    });
    QObject::connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (OnStatusMessage) OnStatusMessage(url.toStdString());
    });
    // The shell builds the page menu; the engine's own stays away.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // With no OnContextMenu set, a right click shows no menu at all.
        if (!OnContextMenu) return;
        const QWebEngineContextMenuData& data = view_->page()->contextMenuData();
        TContextMenuData menu;
        const QPoint global = view_->mapToGlobal(at);
        menu.globalX = global.x();
        menu.globalY = global.y();
        menu.linkUrl = data.linkUrl().toString().toStdString();
        // Only images give a media address; other media leave imageUrl empty.
        if (data.mediaType() == QWebEngineContextMenuData::MediaTypeImage)
            menu.imageUrl = data.mediaUrl().toString().toStdString();
        menu.selectedText = data.selectedText().toStdString();
        menu.editable = data.isContentEditable();
        OnContextMenu(menu);
    });
}

TChromium::~TChromium() {
    if (!widgetGone_) delete view_.data();
}

bool TChromium::CertificateVerified() const {
    // False once the view is gone, and for every scheme but https.
    return view_ && certificates_.Verified(view_->url().scheme());
}

QWidget* TChromium::Widget() {
    return view_;
}

QWebEnginePage* TChromium::Page() const {
    return view_ ? view_->page() : nullptr;
}

void TChromium::Load(const std::string& url) {
    view_->load(QUrl::fromUserInput(QString::fromStdString(url)));
}

std::string TChromium::Url() const {
    const QUrl url = view_->url();
    // An empty address, as before the first load, reads as about:blank.
    return url.isEmpty() ? std::string("about:blank") : url.toString().toStdString();
}

std::string TChromium::Title() const {
    return view_->title().toStdString();
}

void TChromium::GoBack() {
    view_->back();
}

void TChromium::GoForward() {
    view_->forward();
}

bool TChromium::CanGoBack() const {
    return view_ && view_->history()->canGoBack();
}

std::string TChromium::EntryUrl(int offset) const {
    return view_ ? HistoryEntryUrl(*view_->history(), offset) : std::string();
}

void TChromium::GoBy(int offset) {
    HistoryGoBy(*view_->history(), offset);
}

bool TChromium::CanGoForward() const {
    return view_ && view_->history()->canGoForward();
}

void TChromium::Reload() {
    view_->reload();
}

void TChromium::StopLoad() {
    view_->stop();
}

void TChromium::EditCommand(TEditCommand command) {
    static const QWebEnginePage::WebAction actions[] = {QWebEnginePage::Cut, QWebEnginePage::Copy,
                                                        QWebEnginePage::Paste,
                                                        QWebEnginePage::SelectAll};
    // The command's numeric value indexes this table, so TEditCommand must run Cut, Copy, Paste,
    // SelectAll from 0.
    view_->page()->triggerAction(actions[static_cast<int>(command)]);
}

void TChromium::SaveTarget(TSaveTarget target) {
    // The engine's own save action ends in its download request, which the browser takes.
    view_->page()->triggerAction(target == TSaveTarget::Image ? QWebEnginePage::DownloadImageToDisk
                                                              : QWebEnginePage::DownloadLinkToDisk);
}

void TChromium::Find(const std::string& text, bool forward, bool matchCase,
                     std::function<void(bool found)> found) {
    QWebEnginePage::FindFlags flags;
    if (!forward) flags |= QWebEnginePage::FindBackward;
    if (matchCase) flags |= QWebEnginePage::FindCaseSensitively;
    const QString needle = QString::fromStdString(text);
    // Compared with the last text searched; StopFind clears it, so the next search counts as new.
    const bool newText = needle != lastFindText_;
    lastFindText_ = needle;
    QPointer<QWebEngineView> view = view_;
    view_->page()->findText(needle, flags, [view, found, needle, flags, newText](bool result) {
        if (!view) return;
        // Only a failed first search for a new text is asked again; a hit, or a miss on the text
        // searched before, answers at once. "abc" missed is asked again after 250 ms, but "abc"
        // missed on the next call answers false straight away.
        if (result || !newText) {
            if (found) found(result);
            return;
        }
        // The engine at times answers the first search for a text before it has looked
        // through the page; a second look a moment later is the real answer.
        QTimer::singleShot(250, view, [view, found, needle, flags] {
            view->page()->findText(needle, flags, [view, found](bool again) {
                if (view && found) found(again);
            });
        });
    });
}

void TChromium::StopFind() {
    lastFindText_.clear();
    // An empty search ends the current one and its highlights.
    view_->page()->findText(QString());
}

void TChromium::SetZoomFactor(double factor) {
    view_->setZoomFactor(factor);
}

std::string TChromium::SaveHistory() const {
    return HistoryBytes(*view_->history());
}

void TChromium::RestoreHistory(const std::string& state, int scrollX, int scrollY) {
    LoadHistoryBytes(*view_->history(), state);
    // A zero position needs no scroll after the restored page loads.
    if (scrollX == 0 && scrollY == 0) return;
    // The scroll waits for the restored page's next finished load, then runs once.
    ScrollAfterNextLoad(view_.data(), &QWebEngineView::loadFinished, [this, scrollX, scrollY] {
        view_->page()->runJavaScript(
            QStringLiteral("window.scrollTo(%1, %2);").arg(scrollX).arg(scrollY));
    });
}

void TChromium::AskDocumentSource(bool fetch, std::function<void(const TDocumentSource&)> answer) {
    QPointer<QWebEngineView> view = view_;
    // In the browser's own world, where the page's scripts cannot stand in for XMLHttpRequest.
    view_->page()->runJavaScript(QString::fromStdString(DocumentSourceScript(fetch)),
                                 QWebEngineScript::ApplicationWorld,
                                 [view, answer](const QVariant& result) {
                                     if (view) answer(DocumentSourceOf(result));
                                 });
}

void TChromium::ReadDocumentAs(const std::string& charset) {
    // No answer is awaited; the script runs in the application world.
    view_->page()->runJavaScript(QString::fromStdString(ReadAsScript(charset)),
                                 QWebEngineScript::ApplicationWorld);
}

void TChromium::SetTextEncoding(const std::string& charset) {
    view_->page()->settings()->setDefaultTextEncoding(QString::fromStdString(charset));
}

void TChromium::SetPopupsAllowed(bool allowed) {
    view_->page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, allowed);
}

std::string TChromium::TextEncoding() const {
    return view_->page()->settings()->defaultTextEncoding().toStdString();
}

void TChromium::AskPageState(std::function<void(const TPageState&)> answer) {
    // Read now, when asked, not when the script answers; a page that played sound lately is kept
    // awake whatever the script says.
    const bool audible = view_->page()->recentlyAudible();
    // The view may go before its renderer answers: the answer then goes nowhere.
    QPointer<QWebEngineView> view = view_;
    view_->page()->runJavaScript(QString::fromLatin1(PageStateScript()),
                                 [view, answer, audible](const QVariant& result) {
                                     if (view) answer(PageStateOf(result, audible));
                                 });
}
