#pragma once

#include <QPointer>

#include "shell/TEngineView.h"

class QWebView;

// Saving and printing a page of the compatibility engine.
class TWebBrowserOutput : public TPageOutput {
public:
    explicit TWebBrowserOutput(QWebView* view);

    void Html(std::function<void(const std::string& html)> done) override;
    void Print(QPrinter& printer, std::function<void(bool ok)> done) override;
    QImage WholePage() override;

    // JPEG stops at 65,535 pixels a side; a longer page is cut there.
    static constexpr int kMaxSide = 65000;

private:
    QPointer<QWebView> view_;
};
