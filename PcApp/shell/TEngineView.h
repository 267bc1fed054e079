#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// What the shell needs of a rendering engine's view: operations and events in neutral types.
// Each engine binding translates its own signals into these in one place; tests stand in a
// scripted engine.
class TEngineView {
public:
    enum class TKind { Chromium = 0, Ie = 1 };

    virtual ~TEngineView() = default;

    virtual TKind Kind() const = 0;
    // The widget that shows the page (placed into a tab page by the shell).
    virtual QWidget* Widget() = 0;
    virtual void Load(const std::string& url) = 0;
    // The current address of the page's main frame.
    virtual std::string Url() const = 0;
    virtual std::string Title() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    virtual void StopLoad() = 0;
    // Tells the views of the program apart (the browser identifier).
    virtual uint32_t BrowserId() const = 0;

    // Events. Address and title changes, loading begin and end, status texts, and for the
    // compatibility engine the completion of a document.
    std::function<void(const std::string& url)> OnAddressChange;
    std::function<void(const std::string& title)> OnTitleChange;
    std::function<void(bool loading)> OnLoadingStateChange;
    std::function<void(const std::string& text)> OnStatusMessage;
    std::function<void(const std::string& url)> OnDocumentComplete;
};

// Creates the views of a tab; the program binds the real engines, tests a scripted one.
class TEngineFactory {
public:
    virtual ~TEngineFactory() = default;
    virtual TEngineView* CreateChromiumView(QWidget* parent) = 0;
    virtual TEngineView* CreateIeView(QWidget* parent) = 0;
};
