#pragma once

#include <QObject>
#include <QPointer>

#include "shell/TEngineView.h"

class QNetworkAccessManager;
#include <QWebView>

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
    void Reload() override;
    void StopLoad() override;
    uint32_t BrowserId() const override { return 0; }

private:
    QPointer<QWebView> view_;  // gone already when its page went first
};
