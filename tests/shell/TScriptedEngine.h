#pragma once

#include <QLabel>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "shell/TEngineView.h"

// An engine that raises the events of a real one in the same order (loading, address, title,
// document complete, loaded) one turn of the event loop after each load, so that the shell's
// logic can be tested without a rendering engine.
class TScriptedEngine : public TEngineView, public TPageOutput {
public:
    TScriptedEngine(TKind kind, QWidget* parent, const std::map<std::string, std::string>* titles);
    ~TScriptedEngine() override;

    TKind Kind() const override { return kind_; }
    QWidget* Widget() override { return widget_; }
    void Load(const std::string& url) override;
    std::string Url() const override { return url_; }
    std::string Title() const override { return title_; }
    void GoBack() override;
    void GoForward() override;
    bool CanGoBack() const override { return position_ > 0; }
    bool CanGoForward() const override { return position_ + 1 < history_.size(); }
    std::string EntryUrl(int offset) const override;
    void GoBy(int offset) override;
    void Reload() override {
        ++reloads;
        Show(url_);
    }
    int reloads = 0;
    void StopLoad() override {}
    void EditCommand(TEditCommand command) override { edits.push_back(command); }
    void SaveTarget(TSaveTarget target) override { saves.push_back(target); }
    uint32_t BrowserId() const override { return id_; }
    bool OpenedByScript() const override { return openedByScript; }
    void Find(const std::string& text, bool forward, bool matchCase,
              std::function<void(bool found)> found) override {
        finds.push_back((forward ? "next:" : "previous:") + std::string(matchCase ? "Aa:" : "") +
                        text);
        if (found) found(title_.find(text) != std::string::npos);
    }
    void StopFind() override { finds.push_back("stop"); }
    std::vector<std::string> finds;
    void SetZoomFactor(double factor) override { zoom = factor; }
    double zoom = 1.0;
    // The back/forward list as its addresses and position, one per line.
    std::string SaveHistory() const override;
    void RestoreHistory(const std::string& state, int scrollX, int scrollY) override;
    void AskPageState(std::function<void(const TPageState&)> answer) override { answer(pageState); }
    TPageOutput& Output() override { return *this; }
    void AskDocumentSource(bool fetch,
                           std::function<void(const TDocumentSource&)> answer) override {
        TDocumentSource source = documentSource;
        if (!fetch) source.contentType.clear(), source.bytes.clear();
        answer(source);
    }
    TDocumentSource documentSource;  // the page's source as the test serves it
    void SetTextEncoding(const std::string& charset) override { textEncoding = charset; }
    void ReadDocumentAs(const std::string& charset) override { readAs.push_back(charset); }
    std::string TextEncoding() const override { return textEncoding; }
    void SetPopupsAllowed(bool allowed) override { popupsAllowed = allowed; }
    bool CertificateVerified() const override { return certificateVerified; }
    bool certificateVerified = false;
    std::string textEncoding = kDefaultTextEncoding;
    bool popupsAllowed = true;
    // The page as a document with its title as heading; printing writes the title.
    void Html(std::function<void(const std::string& html)> done) override {
        done("<html><head><title>" + title_ + "</title></head><body><h1>" + title_ +
             "</h1></body></html>");
    }
    void Print(QPrinter& printer, std::function<void(bool ok)> done) override;
    void WholePage(std::function<void(const QImage& image)> done) override;
    // One picture a page, of the title: two pages for the compatibility engine, none else.
    void PreviewPages(const QPrinter& printer,
                      std::function<void(const std::vector<QImage>& pages)> done) override;
    TPageState pageState;      // the page's answer
    int restoredScrollY = -1;  // where RestoreHistory was told to scroll

    // A navigation that the page makes by itself (a link, a redirect).
    void Navigate(const std::string& url) { Load(url); }

    std::vector<std::string> loads;   // every address given to Load, in order
    std::vector<std::string> readAs;  // every character set given to ReadDocumentAs, in order
    std::vector<TEditCommand> edits;
    std::vector<TSaveTarget> saves;
    bool openedByScript = false;

private:
    // Raises the events of showing the address, one turn of the event loop later.
    void Show(const std::string& url);

    TKind kind_;
    QPointer<QLabel> widget_;
    const std::map<std::string, std::string>* titles_;
    std::string url_ = "about:blank";
    std::string title_;
    std::vector<std::string> history_;
    size_t position_ = 0;
    uint32_t id_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TScriptedEngineFactory : public TEngineFactory {
public:
    TEngineView* CreateChromiumView(QWidget* parent) override;
    TEngineView* CreateIeView(QWidget* parent) override;
    // A plain label stands for the developer tools of a Chromium view.
    QWidget* CreateDevTools(TEngineView* inspected, QWidget* parent) override;
    void ClearBrowsingData(bool cache, bool cookies) override {
        cacheClears += cache;
        cookieClears += cookies;
    }

    void CarrySiteCookies(TEngineView::TKind from, const std::string& url) override {
        carried.push_back((from == TEngineView::TKind::Chromium ? "chromium:" : "ie:") + url);
    }
    void SetProxy(const std::string& stored) override { proxies.push_back(stored); }
    std::vector<std::string> carried;  // each switch's cookie carrying, "engine:address"
    std::vector<std::string> proxies;  // each proxy given to the engines
    int cacheClears = 0;
    int cookieClears = 0;
    bool ieAvailable = true;                    // false: the compatibility engine cannot be loaded
    std::map<std::string, std::string> titles;  // address -> page title
    int chromiumViews = 0;
    int ieViews = 0;
};
