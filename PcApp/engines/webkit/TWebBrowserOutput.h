#pragma once

#include "shell/TEngineView.h"

class TWebBrowser;

// Saving and printing a compatibility-engine page: its process lays the page out and draws it;
// a PDF it prints comes back as bytes, which are written here, where the user chose.
class TWebBrowserOutput : public TPageOutput {
public:
    explicit TWebBrowserOutput(TWebBrowser& view) : view_(view) {}

    void Html(std::function<void(const std::string& html)> done) override;
    void Print(QPrinter& printer, std::function<void(bool ok)> done) override;
    void WholePage(std::function<void(const QImage& image)> done) override;
    void PreviewPages(const QPrinter& printer,
                      std::function<void(const std::vector<QImage>& pages)> done) override;

private:
    TWebBrowser& view_;
};
