#pragma once

#include <QByteArray>

#include "shell/TEngineView.h"

class TChromium;

// Saving and printing a Chromium page: the page's HTML, a PDF Chromium prints (written by the
// browser where the user chose), Chromium's own print preview for a printer, the whole page as
// a picture, and the pages of a print as pictures.
class TChromiumOutput : public TPageOutput {
public:
    explicit TChromiumOutput(TChromium& view) : view_(view) {}

    void Html(std::function<void(const std::string& html)> done) override;
    void Print(QPrinter& printer, std::function<void(bool ok)> done) override;
    void WholePage(std::function<void(const QImage& image)> done) override;
    void PreviewPages(const QPrinter& printer,
                      std::function<void(const std::vector<QImage>& pages)> done) override;

private:
    // The page as a PDF by the printer's paper, orientation and margins.
    bool Pdf(const QPrinter& printer, std::function<void(const QByteArray& pdf)> done);

    TChromium& view_;
};
