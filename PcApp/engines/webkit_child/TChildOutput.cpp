/*
 * Answers a page's output requests from the browser, each echoing the request's type, page and
 * number. HTML and whole-page pictures are made at once. A print goes through a printer configured
 * from the browser's settings, and a PDF is read back from a temporary file. A preview is a forced
 * PDF print whose pages are rendered to PNGs asynchronously. A source request either answers from
 * the page's own script or refetches the document through the shared network, to learn the
 * server's Content-Type.
 */
#include "engines/webkit_child/TChildOutput.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QNetworkReply>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <algorithm>
#include <memory>

#include "engines/shared/MessageFields.h"
#include "engines/shared/PdfPages.h"
#include "engines/shared/PrinterSettings.h"
#include "engines/shared/WebKitMessages.h"
#include "engines/webkit_child/TChildSession.h"
#include "engines/webkit_child/TChildWebPage.h"
#include "shell/EngineState.h"

namespace M = WebKitMessages;
using MessageFields::Flag;
using MessageFields::Int;
using MessageFields::Text;

namespace {

// The longest side of a page's picture: a document taller than this is cut.
constexpr int kMaxSide = 32000;

// Encodes the picture as PNG bytes in memory, ready to travel as a message's data.
std::string Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

TChildOutput::TChildOutput(TChildSession& session, QWebView* view)
    : session_(session), view_(view) {}

void TChildOutput::Handle(int page, const nlohmann::json& m) {
    // The view is a QPointer, so it is null once the window is gone; such a request gets no answer
    // at all.
    if (!view_) return;
    const std::string type = Text(m, "t");
    const int64_t req = Int(m, "req");
    // Every answer starts as the request's own type, page and number; print overwrites the type
    // with its own answer type.
    nlohmann::json answer = {{"t", type}, {"page", page}, {"req", req}};
    if (type == M::kHtml) {
        session_.Send(answer, view_->page()->mainFrame()->toHtml().toStdString());
    } else if (type == M::kPrint) {
        std::string pdf;
        answer["t"] = M::kPrinted;
        // A missing "printer" passes a null JSON, leaving the printer's settings to
        // PrinterSettings::Apply; for a paper print the data stays empty.
        answer["ok"] = Print(m.contains("printer") ? m["printer"] : nlohmann::json(), pdf);
        session_.Send(answer, pdf);
    } else if (type == M::kPreview) {
        // The print as it would come out, as pictures of its pages.
        nlohmann::json settings = m.contains("printer") && m["printer"].is_object()
                                      ? m["printer"]
                                      : nlohmann::json::object();
        // Forced on whatever the browser sent, so the print always yields bytes that can be
        // rendered to pictures.
        settings["pdf"] = true;
        std::string pdf;
        // A failed print sends empty bytes to the renderer rather than a partial file.
        if (!Print(settings, pdf)) pdf.clear();
        TChildSession* session = &session_;
        PdfPages::Render(QByteArray::fromStdString(pdf),
                         [session, answer](const std::vector<QByteArray>& pngs) mutable {
                             nlohmann::json sizes = nlohmann::json::array();
                             std::string pictures;
                             for (const QByteArray& png : pngs) {
                                 sizes.push_back(png.size());
                                 pictures += png.toStdString();
                             }
                             // The pictures travel back to back in one data block; "sizes" lists
                             // each one's byte count so the browser can split them, e.g. sizes
                             // [1200, 900] means bytes 0–1199 and 1200–2099.
                             answer["sizes"] = sizes;
                             session->Send(answer, pictures);
                         });
    } else if (type == M::kImage) {
        session_.Send(answer, WholePage());
    } else if (type == M::kSource) {
        Source(page, req, Flag(m, "fetch"));
    }
}

bool TChildOutput::Print(const nlohmann::json& settings, std::string& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    PrinterSettings::Apply(settings, printer);
    // A PDF is written here, in the process's own temporary folder, and handed over whole: the
    // browser writes it where the user chose.
    QTemporaryDir folder;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // Without a temporary folder there is nowhere to write the PDF, so the print fails before
        // anything is drawn.
        if (!folder.isValid()) return false;
        printer.setOutputFileName(folder.filePath(QStringLiteral("page.pdf")));
    }
    view_->page()->mainFrame()->print(&printer);
    const bool ok =
        printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
    if (ok && printer.outputFormat() == QPrinter::PdfFormat) {
        QFile file(printer.outputFileName());
        // The temporary folder is removed when this function returns, so the bytes are read while
        // it still exists.
        if (!file.open(QIODevice::ReadOnly)) return false;
        pdf = file.readAll().toStdString();
    }
    return ok;
}

std::string TChildOutput::WholePage() {
    QWebPage* page = view_->page();
    QWebFrame* frame = page->mainFrame();
    const QSize visible = page->viewportSize();
    const QPoint scrolled = frame->scrollPosition();
    // Laid out at the window's width, drawn at the document's full height.
    page->setViewportSize(QSize(visible.width(), 1));
    QSize whole = frame->contentsSize().expandedTo(QSize(visible.width(), 1));
    // Each side is capped separately, e.g. a 1280×50000 document becomes a 1280×32000 picture of
    // its top.
    whole = QSize(std::min(whole.width(), kMaxSide), std::min(whole.height(), kMaxSide));
    page->setViewportSize(whole);
    QImage image(whole, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    frame->render(&painter);
    painter.end();
    // The view's size and scroll position are put back so the user sees no change.
    page->setViewportSize(visible);
    frame->setScrollPosition(scrolled);
    return Png(image);
}

void TChildOutput::Source(int page, int64_t req, bool fetch) {
    QWebPage* webPage = view_->page();
    const TDocumentSource source = DocumentSourceOf(webPage->mainFrame()->evaluateJavaScript(
        QString::fromStdString(DocumentSourceScript(false))));
    // The answer may come after the page went; the session outlives every page.
    TChildSession* session = &session_;
    const auto send = [session, page, req](const TDocumentSource& answer) {
        session->Send({{"t", M::kSource},
                       {"page", page},
                       {"req", req},
                       {"charset", answer.charset},
                       {"declared", answer.declaredInPage},
                       {"contentType", answer.contentType}},
                      answer.bytes);
    };
    // A charset declared in the page needs no server header, and without "fetch" the page's own
    // answer is all that is wanted.
    if (source.declaredInPage || !fetch) return send(source);
    // The engine's XMLHttpRequest hides the response's Content-Type behind an overridden one;
    // the network asks again instead, with the page's cookies, from its disk cache when that
    // holds the page.
    constexpr qint64 kSample = 65536;
    QNetworkRequest request(view_->url());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setRawHeader(
        "User-Agent", static_cast<TChildWebPage*>(webPage)->userAgentForUrl(view_->url()).toUtf8());
    QNetworkReply* reply = webPage->networkAccessManager()->get(request);
    auto bytes = std::make_shared<QByteArray>();
    // Once, at the end of the document or of the sample, whichever comes first.
    const auto finish = [reply, bytes, send, source] {
        // A reply can reach the sample on readyRead and then also finish; the property on the
        // reply lets only the first call send.
        if (!reply->property("answered").toBool()) {
            reply->setProperty("answered", true);
            TDocumentSource fetched = source;
            fetched.contentType =
                reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
            // Only the first 64 KiB go back, however much arrived before the check.
            fetched.bytes = bytes->left(kSample).toStdString();
            send(fetched);
        }
        reply->deleteLater();
    };
    // Both connections use the reply as their context, so they end with it after deleteLater.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, bytes, finish] {
        bytes->append(reply->readAll());
        if (bytes->size() >= kSample) finish();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, finish);
}
