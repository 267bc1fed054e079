/*
 * Turns the page shown by a TChromium into output, each result handed to a callback. HTML comes
 * from evaluating the root element. The PDF comes from Page.printToPDF, sized by the QPrinter's
 * page layout in inches. The whole-page picture takes two steps: a layout-metrics query, then a
 * clipped screenshot of that size. Preview pages are that same PDF rendered by PdfPages. Print
 * either hands the page to its own window.print() or writes that PDF to the printer's output file.
 * When a request cannot be sent, Print, WholePage and PreviewPages answer with false, a null image
 * or no pages.
 */
#include "engines/chromium/TChromiumOutput.h"

#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>

#include "engines/chromium/TChromium.h"
#include "engines/shared/MessageFields.h"
#include "engines/shared/PdfPages.h"

using MessageFields::Number;
using MessageFields::Text;

namespace {
// Each side of the whole-page capture is clamped to 1..32000 CSS pixels; a page 1280 wide and
// 90000 tall is captured as its top 1280×32000.
constexpr double kMaxSide = 32000;
}  // namespace

// done is not called at all when the evaluate's value is not a string.
void TChromiumOutput::Html(std::function<void(const std::string& html)> done) {
    view_.Evaluate("document.documentElement.outerHTML", [done](const nlohmann::json& value) {
        if (value.is_string()) done(value.get<std::string>());
    });
}

// Paper and margins go in inches, as printToPDF takes them; A4 portrait gives paperWidth about
// 8.27 and paperHeight about 11.69, and landscape is a separate flag.
bool TChromiumOutput::Pdf(const QPrinter& printer,
                          std::function<void(const QByteArray& pdf)> done) {
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Inch);
    const QMarginsF margins = layout.margins(QPageLayout::Inch);
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    nlohmann::json params = {{"landscape", landscape},       {"printBackground", true},
                             {"paperWidth", paper.width()},  {"paperHeight", paper.height()},
                             {"marginTop", margins.top()},   {"marginBottom", margins.bottom()},
                             {"marginLeft", margins.left()}, {"marginRight", margins.right()}};
    // A range goes only when the user chose a valid one: pages 2 to 5 send "2-5", while fromPage 0
    // (all pages) sends none and everything is printed.
    if (printer.fromPage() > 0 && printer.toPage() >= printer.fromPage())
        params["pageRanges"] =
            std::to_string(printer.fromPage()) + "-" + std::to_string(printer.toPage());
    return view_.Call(
        "Page.printToPDF", params,
        [done](const nlohmann::json& result, const nlohmann::json& error) {
            // An error gives the caller an empty array; otherwise the base64 "data" field is
            // decoded into the PDF's bytes.
            done(error.is_null()
                     ? QByteArray::fromBase64(QByteArray::fromStdString(Text(result, "data")))
                     : QByteArray());
        });
}

void TChromiumOutput::Print(QPrinter& printer, std::function<void(bool ok)> done) {
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) {
        // Onto a printer: Chromium's own print preview, in the page, stands in.
        const bool asked = view_.Evaluate("window.print()", nullptr, true);
        // done reports only whether the evaluate was sent, not whether anything was printed.
        return done(asked);
    }
    const QString file = printer.outputFileName();
    const bool asked = Pdf(printer, [done, file](const QByteArray& pdf) {
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file
        // as it was; done(true) needs a non-empty PDF, an open, a full write and a commit, checked
        // in that order.
        QSaveFile out(file);
        done(!pdf.isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             out.write(pdf) == pdf.size() && out.commit());
    });
    // printToPDF could not be sent at all, so its callback will not come from this request.
    if (!asked) done(false);
}

void TChromiumOutput::WholePage(std::function<void(const QImage& image)> done) {
    // The nested screenshot call needs the view again, so its address is captured for the inner
    // lambda.
    TChromium* view = &view_;
    const bool asked = view_.Call(
        "Page.getLayoutMetrics", {},
        [view, done](const nlohmann::json& metrics, const nlohmann::json&) {
            // Without cssContentSize the size is null JSON, and Number falls back to the 800 and
            // 600 passed here.
            const nlohmann::json size =
                metrics.contains("cssContentSize") ? metrics["cssContentSize"] : nlohmann::json();
            const double width = std::clamp(Number(size, "width", 800), 1.0, kMaxSide);
            const double height = std::clamp(Number(size, "height", 600), 1.0, kMaxSide);
            // captureBeyondViewport with a clip from the origin at scale 1 takes the whole
            // content, not just the visible part.
            const bool captured = view->Call(
                "Page.captureScreenshot",
                {{"format", "png"},
                 {"captureBeyondViewport", true},
                 {"clip",
                  {{"x", 0}, {"y", 0}, {"width", width}, {"height", height}, {"scale", 1}}}},
                [done](const nlohmann::json& shot, const nlohmann::json&) {
                    const QByteArray png =
                        QByteArray::fromBase64(QByteArray::fromStdString(Text(shot, "data")));
                    // PNG data that fails to decode gives a null QImage.
                    done(QImage::fromData(png, "PNG"));
                });
            // The metrics came back but the screenshot request could not be sent.
            if (!captured) done(QImage());
        });
    if (!asked) done(QImage());
}

void TChromiumOutput::PreviewPages(const QPrinter& printer,
                                   std::function<void(const std::vector<QImage>& pages)> done) {
    // Pages come in PdfPages' order; a PNG that fails to decode stays in its place as a null
    // image.
    const bool asked = Pdf(printer, [done](const QByteArray& pdf) {
        PdfPages::Render(pdf, [done](const std::vector<QByteArray>& pngs) {
            std::vector<QImage> pages;
            for (const QByteArray& png : pngs) pages.push_back(QImage::fromData(png, "PNG"));
            done(pages);
        });
    });
    if (!asked) done({});
}
