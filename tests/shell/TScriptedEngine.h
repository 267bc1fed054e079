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
class TScriptedEngine : public TEngineView {
public:
    TScriptedEngine(TKind kind, QWidget* parent, const std::map<std::string, std::string>* titles);
    ~TScriptedEngine() override;

    TKind Kind() const override { return kind_; }
    QWidget* Widget() override { return widget_; }
    void Load(const std::string& url) override;
    std::string Url() const override { return url_; }
    std::string Title() const override { return title_; }
    void GoBack() override;
    void GoForward() override {}
    void Reload() override { Load(url_); }
    void StopLoad() override {}
    uint32_t BrowserId() const override { return id_; }

    // A navigation that the page makes by itself (a link, a redirect).
    void Navigate(const std::string& url) { Load(url); }

    std::vector<std::string> loads;  // every address given to Load, in order

private:
    TKind kind_;
    QPointer<QLabel> widget_;
    const std::map<std::string, std::string>* titles_;
    std::string url_ = "about:blank";
    std::string title_;
    uint32_t id_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TScriptedEngineFactory : public TEngineFactory {
public:
    TEngineView* CreateChromiumView(QWidget* parent) override;
    TEngineView* CreateIeView(QWidget* parent) override;

    std::map<std::string, std::string> titles;  // address -> page title
    int chromiumViews = 0;
    int ieViews = 0;
};
