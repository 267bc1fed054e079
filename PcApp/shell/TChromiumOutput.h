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
    QImage WholePage() override;

private:
    QPointer<QWebEnginePage> page_;
};
