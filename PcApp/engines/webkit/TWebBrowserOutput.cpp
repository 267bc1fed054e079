/*
 * Saves and prints the compatibility view's page by sending requests through the view's Ask and
 * turning the answers into HTML text, a written PDF file or PNG images. The page's process does
 * the layout and drawing; only the bytes come back. When Ask reports that there is no page, Print,
 * WholePage and PreviewPages call done at once with a failed or empty result.
 */
#include "engines/webkit/TWebBrowserOutput.h"

#include <QImage>
#include <QPrinter>
#include <QSaveFile>

#include "engines/shared/MessageFields.h"
#include "engines/shared/PrinterSettings.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit/TWebBrowser.h"

namespace M = WebKitMessages;
using MessageFields::Flag;

void TWebBrowserOutput::Html(std::function<void(const std::string& html)> done) {
    view_.Ask({{"t", M::kHtml}}, [done](const nlohmann::json& m, const std::string& data) {
        // A "gone" answer leaves done uncalled, and so does a view with no page.
        if (!Flag(m, "gone")) done(data);
    });
}

void TWebBrowserOutput::Print(QPrinter& printer, std::function<void(bool ok)> done) {
    // Format and file name are read now and captured by value, because the answer arrives later.
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    const QString file = printer.outputFileName();
    const bool asked = view_.Ask(
        {{"t", M::kPrint}, {"printer", PrinterSettings::Of(printer)}},
        [done, pdf, file](const nlohmann::json& m, const std::string& data) {
            bool ok = Flag(m, "ok");
            // Only PDF output comes back as bytes to write. ok turns false when the file name is
            // empty, the file cannot be opened, the write is short or commit fails; QSaveFile
            // replaces the target only on commit.
            if (ok && pdf) {
                QSaveFile out(file);
                ok = !file.isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                     out.write(data.data(), static_cast<qint64>(data.size())) ==
                         static_cast<qint64>(data.size()) &&
                     out.commit();
            }
            done(ok);
        });
    if (!asked) done(false);
}

void TWebBrowserOutput::WholePage(std::function<void(const QImage& image)> done) {
    const bool asked =
        view_.Ask({{"t", M::kImage}}, [done](const nlohmann::json&, const std::string& data) {
            // A "gone" answer has empty data, which yields a null QImage.
            done(QImage::fromData(reinterpret_cast<const uchar*>(data.data()),
                                  static_cast<int>(data.size()), "PNG"));
        });
    if (!asked) done(QImage());
}

void TWebBrowserOutput::PreviewPages(const QPrinter& printer,
                                     std::function<void(const std::vector<QImage>& pages)> done) {
    const bool asked = view_.Ask({{"t", M::kPreview}, {"printer", PrinterSettings::Of(printer)}},
                                 [done](const nlohmann::json& m, const std::string& data) {
                                     // "sizes" lists each page's PNG length, and the pages are cut
                                     // from data one after another. With sizes [100, 200] and 300
                                     // bytes, page 1 is bytes 0–99 and page 2 is bytes 100–299.
                                     std::vector<QImage> pages;
                                     size_t at = 0;
                                     if (m.contains("sizes") && m["sizes"].is_array()) {
                                         for (const auto& size : m["sizes"]) {
                                             // A size that is not an unsigned number stops the
                                             // loop; the pages cut so far are kept.
                                             if (!size.is_number_unsigned()) break;
                                             const size_t length = size.get<size_t>();
                                             // Compared against the bytes that remain, which
                                             // cannot underflow because at never passes
                                             // data.size().
                                             if (length > data.size() - at) break;
                                             pages.push_back(QImage::fromData(
                                                 reinterpret_cast<const uchar*>(data.data() + at),
                                                 static_cast<int>(length), "PNG"));
                                             at += length;
                                         }
                                     }
                                     done(pages);
                                 });
    if (!asked) done({});
}
