#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/EngineState.h"

class QWebInspector;
class QWebPage;
class QWebView;
class QWidget;
class TChildInput;
class TChildOutput;
class TChildSession;
class TChildWebPage;

// One page of the compatibility engine's process, in a window of its own that the browser
// embeds in a tab: the engine's view (or, for the developer tools, its inspector of another
// page), the browser's commands for it and the events the browser hears of it.
class TChildPage : public QObject {
public:
    // inspected: the page whose inspector this is; nullptr for a page of its own.
    TChildPage(TChildSession& session, int id, TChildPage* inspected);
    ~TChildPage() override;

    void Handle(const nlohmann::json& message, const std::string& data);
    QWebPage* WebPage() const;

private:
    void Connect();
    void SendHistory();
    void Send(nlohmann::json message, const std::string& data = {});
    void RequestDownload(const class QNetworkRequest& request, const std::string& disposition,
                         int64_t totalBytes);

    TChildSession& session_;
    const int id_;
    QPointer<QWebView> view_;
    TChildWebPage* page_ = nullptr;
    QPointer<QWebInspector> inspector_;
    QWidget* window_ = nullptr;  // what the browser embeds: the view or the inspector
    std::unique_ptr<TChildInput> input_;
    std::unique_ptr<TChildOutput> output_;
    TCertificateState certificates_;
    // Documents of the main frame the server answered with an error status since the load
    // began: the engine shows such a page as loaded.
    QSet<QUrl> refused_;
};
