#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <memory>

#include "shell/EngineState.h"
#include "shell/TEngineView.h"
#include "shell/TWebBrowserOutput.h"

class QNetworkAccessManager;
class QNetworkRequest;
class QWebPage;
class QWebView;

// The compatibility engine's view (Qt WebKit) behind the shell's engine interface.
class TWebBrowser : public QObject, public TEngineView {
public:
    TWebBrowser(QNetworkAccessManager* network, QWidget* parent);
    ~TWebBrowser() override;

    TKind Kind() const override { return TKind::Ie; }
    QWidget* Widget() override;
    void Load(const std::string& url) override;
    std::string Url() const override;
    std::string Title() const override;
    void GoBack() override;
    void GoForward() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    std::string EntryUrl(int offset) const override;
    void GoBy(int offset) override;
    void Reload() override;
    void StopLoad() override;
    void EditCommand(TEditCommand command) override;
    void SaveTarget(TSaveTarget target) override;
    uint32_t BrowserId() const override { return 0; }
    bool OpenedByScript() const override { return openedByScript_; }
    void Find(const std::string& text, bool forward, bool matchCase,
              std::function<void(bool found)> found) override;
    void StopFind() override;
    void SetZoomFactor(double factor) override;
    std::string SaveHistory() const override;
    void RestoreHistory(const std::string& state, int scrollX, int scrollY) override;
    void AskPageState(std::function<void(const TPageState&)> answer) override;
    void AskDocumentSource(bool fetch, std::function<void(const TDocumentSource&)> answer) override;
    void SetTextEncoding(const std::string& charset) override;
    void ReadDocumentAs(const std::string& charset) override;
    std::string TextEncoding() const override;
    void SetPopupsAllowed(bool allowed) override;
    bool CertificateVerified() const override;
    TPageOutput& Output() override { return *output_; }

    // For the binding.
    QWebPage* Page() const;
    void MarkOpenedByScript() { openedByScript_ = true; }
    // A link asks for a new window: the shell's view for it loads the link.
    void RequestLinkWindow(const std::string& url, bool background);

private:
    void RequestDownload(const QNetworkRequest& request, const std::string& disposition,
                         int64_t totalBytes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TWebBrowserOutput> output_;
    QPointer<QWebView> view_;  // gone already when its page went first
    TCertificateState certificates_;
    // Documents of the main frame the server answered with an error status since the load began:
    // the engine shows such a page as loaded.
    QSet<QUrl> refused_;
    bool openedByScript_ = false;
    bool widgetGone_ = false;  // its widget is being or has been destroyed by its parent
};
