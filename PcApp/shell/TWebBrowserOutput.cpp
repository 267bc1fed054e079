/*
 * Saves, prints and captures the compatibility engine's page through the QWebView it was given.
 * Each call first checks the view, since the QPointer becomes null once the view is destroyed.
 */
#include "shell/TWebBrowserOutput.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <algorithm>

TWebBrowserOutput::TWebBrowserOutput(QWebView* view) : view_(view) {}

void TWebBrowserOutput::Html(std::function<void(const std::string& html)> done) {
    if (view_) done(view_->page()->mainFrame()->toHtml().toStdString());
}

void TWebBrowserOutput::Print(QPrinter& printer, std::function<void(bool ok)> done) {
    if (!view_) {
        done(false);
        return;
    }
    view_->page()->mainFrame()->print(&printer);
    // Printing runs to completion before this line, so the printer's state now tells the outcome:
    // anything but Error or Aborted counts as printed.
    done(printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted);
}

QImage TWebBrowserOutput::WholePage() {
    if (!view_) return QImage();
    QWebPage* page = view_->page();
    QWebFrame* frame = page->mainFrame();
    const QSize visible = page->viewportSize();
    const QPoint scrolled = frame->scrollPosition();
    // Laid out at the window's width, drawn at the document's full height.
    page->setViewportSize(QSize(visible.width(), 1));
    // expandedTo keeps at least the window's width and one row, so an empty page still gives a
    // nonempty image. Both sides are then capped, e.g. a 1200×90000 page becomes 1200×65000.
    QSize whole = frame->contentsSize().expandedTo(QSize(visible.width(), 1));
    whole = QSize(std::min(whole.width(), kMaxSide), std::min(whole.height(), kMaxSide));
    page->setViewportSize(whole);
    QImage image(whole, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    frame->render(&painter);
    painter.end();
    // The old viewport goes back first and the scroll position last, so the visible view returns
    // to where it was.
    page->setViewportSize(visible);
    frame->setScrollPosition(scrolled);
    return image;
}
