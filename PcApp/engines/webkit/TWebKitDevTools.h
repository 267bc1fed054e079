#pragma once

#include <QObject>
#include <QPointer>

#include "engines/webkit/TWebKitProcess.h"

class QWidget;
class TForeignView;

// The compatibility engine's inspector of a page, made in that page's process and shown in a
// widget of the browser's (the developer-tools pane below the page). It goes with its widget.
class TWebKitDevTools : public QObject, public TWebKitPage {
public:
    TWebKitDevTools(TWebKitProcess& process, int inspectedPage, QWidget* parent);
    ~TWebKitDevTools() override;
    TForeignView* View() const { return view_; }

    void Handle(const nlohmann::json& message, const std::string& data) override;
    void HandleRequest(const nlohmann::json& message) override;
    void ProcessStateChanged() override;

private:
    QPointer<TWebKitProcess> process_;
    int page_ = 0;
    TForeignView* view_;
};
