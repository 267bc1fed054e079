/*
 * Saves and prints a Chromium page. Once the page is destroyed, Html answers nothing and Print
 * reports failure.
 */
#pragma once

#include <QPointer>

#include "shell/TEngineView.h"

class QWebEnginePage;

// Saving and printing a Chromium page.
class TChromiumOutput : public TPageOutput {
public:
    explicit TChromiumOutput(QWebEnginePage* page);

    void Html(std::function<void(const std::string& html)> done) override;
    void Print(QPrinter& printer, std::function<void(bool ok)> done) override;
    void WholePage(std::function<void(const QImage& image)> done) override;
    void PreviewPages(const QPrinter& printer,
                      std::function<void(const std::vector<QImage>& pages)> done) override;

private:
    // Becomes null when the page is destroyed; Html and Print check it first.
    QPointer<QWebEnginePage> page_;
};
