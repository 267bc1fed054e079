#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "shell/TEngineView.h"

class QWebEngineProfile;
#include <QWebEngineView>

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
    void Reload() override;
    void StopLoad() override;
    uint32_t BrowserId() const override { return id_; }

private:
    QPointer<QWebEngineView> view_;  // gone already when its page went first
    uint32_t id_;
    bool placeholderTitle_ = false;
};
