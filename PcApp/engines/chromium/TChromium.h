#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "shell/TEngineView.h"

class TChromiumEngine;
class TChromiumOutput;
class TForeignView;

// The Chromium engine's view behind the shell's engine interface: a page of the browser's
// Chromium in a window of its own (a popup window: no tab strip, no address bar), embedded in
// the view's widget and driven over the DevTools protocol. What the shell reads of the page is
// what Chromium last reported; what takes the page comes back later on the UI thread.
class TChromium : public QObject, public TEngineView {
public:
    TChromium(TChromiumEngine& engine, QWidget* parent);
    ~TChromium() override;

    TKind Kind() const override { return TKind::Chromium; }
    QWidget* Widget() override;
    void Load(const std::string& url) override;
    std::string Url() const override;
    std::string Title() const override { return title_; }
    void GoBack() override { GoBy(-1); }
    void GoForward() override { GoBy(1); }
    bool CanGoBack() const override { return index_ > 0; }
    bool CanGoForward() const override;
    std::string EntryUrl(int offset) const override;
    void GoBy(int offset) override;
    void Reload() override;
    void StopLoad() override;
    void EditCommand(TEditCommand command) override;
    void SaveTarget(TSaveTarget target) override;
    uint32_t BrowserId() const override { return id_; }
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
    std::string TextEncoding() const override { return encoding_; }
    void SetPopupsAllowed(bool allowed) override { popupsAllowed_ = allowed; }
    bool CertificateVerified() const override { return verified_; }
    TPageOutput& Output() override;

    // For the engine.
    const std::string& TargetId() const { return targetId_; }
    const std::string& Session() const { return session_; }
    int TabId() const { return tabId_; }
    void Attached(const std::string& targetId, const std::string& session, int windowId, int tabId,
                  unsigned long window);
    void Event(const std::string& method, const nlohmann::json& params);
    void TargetEvent(const std::string& method, const nlohmann::json& params);
    // The page's main frame is its own before anything committed in it (a download in a new
    // tab commits nothing).
    bool HasFrame(const std::string& frameId) const {
        return frames_.count(frameId) > 0 || (!frameId.empty() && frameId == mainFrame_);
    }
    void TitleChanged(const std::string& title, const std::string& url);
    void DownloadOffered(const std::string& url, const std::string& suggestedName);
    // The page asked for this address in a tab of its own (once).
    bool AskedForTab(const std::string& url);
    // A page this one opened: the view of the tab it becomes, or nullptr to refuse it.
    TChromium* WindowOpened(const nlohmann::json& targetInfo, bool active);
    // Gives this view's live page, with its back/forward list, to a view made for it in another
    // window; false when there is no page to give.
    bool HandOver(TChromium& to);
    void EngineReady();
    void EngineGone();
    void EngineFailed(const std::string& problem);
    // A protocol command to the page, answered on the UI thread (never when the view goes
    // first); false when there is no page.
    using TAnswer = std::function<void(const nlohmann::json& result, const nlohmann::json& error)>;
    bool Call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
              TAnswer answer = nullptr);
    // A script in the browser's own world of the page, its value by value.
    bool Evaluate(const std::string& expression, std::function<void(const nlohmann::json&)> value,
                  bool mainWorld = false);

private:
    void Navigate(const std::string& url);
    void Prepare();
    void Show(unsigned long window);
    void CatchUp();
    void Intercept();
    void RefreshHistory();
    void Committed(const std::string& url);
    void Paused(const nlohmann::json& params);
    void ReadInChosenSet(const nlohmann::json& params);
    void Binding(const nlohmann::json& payload);
    void ScriptDialog(const nlohmann::json& params);
    void SignIn(const nlohmann::json& params);
    void LoadStopped();
    void RestoreScroll();
    void ShowProblem(const QString& title, const QString& text);
    void Revive();

    TChromiumEngine& engine_;
    QPointer<TForeignView> view_;
    std::unique_ptr<TChromiumOutput> output_;
    uint32_t id_;
    std::string targetId_;
    std::string session_;
    int windowId_ = 0;
    int tabId_ = 0;
    std::string mainFrame_;
    std::set<std::string> frames_;
    int isolatedWorld_ = 0;  // the execution context of the browser's own world
    // What Chromium reported last.
    std::string url_;
    std::string title_;
    std::vector<std::string> entries_;
    std::vector<int> entryIds_;
    int index_ = -1;
    bool loading_ = false;
    bool shown_ = false;  // its window was shown in the tab
    bool failed_ = false;
    bool verified_ = false;
    // What the browser set, given again to a page made anew.
    std::string pending_;  // the address to load once the page is there
    std::string encoding_ = kDefaultTextEncoding;
    double zoom_ = 1.0;
    bool popupsAllowed_ = true;
    bool openedByScript_ = false;
    bool closing_ = false;
    // Windows the page asked for without the user (and which the browser refused): their
    // addresses, to close their pages when Chromium makes them.
    std::vector<std::string> refused_;
    std::map<std::string, std::string> dispositions_;  // of documents, by address
    std::vector<std::string> askedTabs_;               // in Chromium's spelling
    TContextMenuData menu_;                            // what lay under the last right click
    double lastMenuStamp_ = -1;                        // the page's time of that click
    bool lastOpenByUser_ = false;  // the page last asked for a window at the user's act
    std::string findText_;
    bool pendingRequested_ = false;            // a page was asked of the engine
    std::pair<int, int> restoreScroll_{0, 0};  // where a restored page scrolls once loaded
    // The page answers a ping within two seconds unless a script holds it.
    class QTimer* ping_ = nullptr;
    int64_t pingSentMs_ = 0;
    bool unresponsive_ = false;
    void Ping();
};
