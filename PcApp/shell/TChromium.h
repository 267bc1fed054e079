#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "shell/EngineState.h"
#include "shell/TChromiumOutput.h"
#include "shell/TEngineView.h"

class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

// The Chromium engine's view (Qt WebEngine) behind the shell's engine interface.
class TChromium : public QObject, public TEngineView {
public:
    TChromium(QWebEngineProfile* profile, QWidget* parent);
    ~TChromium() override;

    TKind Kind() const override { return TKind::Chromium; }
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
    std::string TextEncoding() const override;
    void SetPopupsAllowed(bool allowed) override;
    bool CertificateVerified() const override;
    TPageOutput& Output() override { return *output_; }

    // For the binding: the engine's page, which a new window or the developer tools attach to.
    QWebEnginePage* Page() const;
    void MarkOpenedByScript() { openedByScript_ = true; }

private:
    std::unique_ptr<TChromiumOutput> output_;
    QPointer<QWebEngineView> view_;  // gone already when its page went first
    QString lastFindText_;           // the text of the last search, to tell a new one
    uint32_t id_;
    TCertificateState certificates_;
    bool placeholderTitle_ = false;
    bool openedByScript_ = false;
    bool widgetGone_ = false;  // its widget is being or has been destroyed by its parent
};
