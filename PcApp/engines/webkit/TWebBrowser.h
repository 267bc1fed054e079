#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engines/webkit/GrantedFiles.h"
#include "engines/webkit/TWebKitProcess.h"
#include "shell/TEngineView.h"

class TForeignView;
class TWebBrowserOutput;
class TWebKitEngine;

// The compatibility engine's view behind the shell's engine interface. Its page runs in a
// process of the engine's (TWebKitProcess), taken when the view first loads, and is shown in
// the view's widget (TForeignView). What the shell reads of the page (address, title, the
// back/forward list, the character set) is the last the process reported; what it asks for
// that takes the page's engine comes back later, on the UI thread. A process that dies or
// stops answering leaves the view with its address and list, and a notice to reload it.
class TWebBrowser : public QObject, public TEngineView, public TWebKitPage {
public:
    TWebBrowser(TWebKitEngine& engine, QWidget* parent);
    ~TWebBrowser() override;

    TKind Kind() const override { return TKind::Ie; }
    QWidget* Widget() override;
    void Load(const std::string& url) override;
    std::string Url() const override;
    std::string Title() const override { return title_; }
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
    std::string SaveHistory() const override { return history_; }
    void RestoreHistory(const std::string& state, int scrollX, int scrollY) override;
    void AskPageState(std::function<void(const TPageState&)> answer) override;
    void AskDocumentSource(bool fetch, std::function<void(const TDocumentSource&)> answer) override;
    void SetTextEncoding(const std::string& charset) override;
    void ReadDocumentAs(const std::string& charset) override;
    std::string TextEncoding() const override { return encoding_; }
    void SetPopupsAllowed(bool allowed) override;
    bool CertificateVerified() const override { return verified_; }
    TPageOutput& Output() override;

    // For the engine and its processes.
    void Handle(const nlohmann::json& message, const std::string& data) override;
    void HandleRequest(const nlohmann::json& message) override;
    void ProcessStateChanged() override;
    // This view shows a window a script of another view's page opened: its page is made in
    // that page's process (the opener keeps its hold on it). The page's number, 0 when this
    // view has a page already.
    int AdoptInProcess(TWebKitProcess* process);
    QWidget* CreateInspector(QWidget* parent);
    // Asks the page's process; the answer comes once, on the UI thread, unless the process
    // goes first (then never). False when there is no page to ask.
    using TAnswer = std::function<void(const nlohmann::json& message, const std::string& data)>;
    bool Ask(nlohmann::json message, TAnswer answer, const std::string& data = {});
    // The process of the page, nullptr while there is none.
    TWebKitProcess* Process() const { return process_; }

private:
    // The page's process, taken (and the page made there) when there is none yet.
    TWebKitProcess* EnsurePage();
    void Send(nlohmann::json message, const std::string& data = {});
    void Bind(TWebKitProcess* process);
    void Gone();
    void Revive();
    // The widget that stands for the page's window (its container), else the view's.
    QWidget* PageWidget() const;
    void SendKey(const nlohmann::json& message);

    TWebKitEngine& engine_;
    QPointer<TWebKitProcess> process_;
    int page_ = 0;
    QPointer<TForeignView> view_;
    std::unique_ptr<TWebBrowserOutput> output_;
    std::map<int64_t, TAnswer> pending_;
    int64_t nextRequest_ = 0;
    // What the process reported last.
    std::string url_;
    std::string title_;
    std::vector<std::string> entries_;
    int index_ = -1;
    std::string history_;
    bool verified_ = false;
    bool loading_ = false;
    // What the browser set, given again to a page made anew.
    std::string encoding_ = kDefaultTextEncoding;
    double zoom_ = 1.0;
    bool popupsAllowed_ = true;
    bool openedByScript_ = false;
    bool reviveWhenGone_ = false;
    // The folders of the local files the user opened in this tab, which its page may show.
    TGrantedFiles files_;
};
