#include "shell/TChromiumOutput.h"

#include <QImage>
#include <QPrinter>
#include <QWebEnginePage>

TChromiumOutput::TChromiumOutput(QWebEnginePage* page) : page_(page) {}

void TChromiumOutput::Html(std::function<void(const std::string& html)> done) {
    if (!page_) return;
    page_->toHtml([done = std::move(done)](const QString& html) { done(html.toStdString()); });
}

void TChromiumOutput::Print(QPrinter& printer, std::function<void(bool ok)> done) {
    if (!page_) {
        done(false);
        return;
    }
    // A PDF file is written by the engine itself: its text stays text (printing onto the
    // printer would draw pictures of the pages).
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString path = printer.outputFileName();
        auto* once = new QObject(page_);
        QObject::connect(page_, &QWebEnginePage::pdfPrintingFinished, once,
                         [once, path, done](const QString& file, bool ok) {
                             if (file != path) return;
                             once->deleteLater();
                             done(ok);
                         });
        page_->printToPdf(path, printer.pageLayout());
        return;
    }
    page_->print(&printer, [done = std::move(done)](bool ok) { done(ok); });
}

void TChromiumOutput::WholePage(std::function<void(const QImage& image)> done) {
    // The engine draws in its own process; only the visible part can be had.
    done(QImage());
}

void TChromiumOutput::PreviewPages(const QPrinter&,
                                   std::function<void(const std::vector<QImage>& pages)> done) {
    done({});
}
