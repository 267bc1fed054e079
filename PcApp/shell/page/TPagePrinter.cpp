/*
 * Prints the current tab's page, and for the compatibility engine previews its pages and edits the
 * page setup, all on one QPrinter kept for the object's life. printing_ is set before work is
 * handed to the engine and cleared in the engine's callback, so a request in between is ignored.
 */
#include "shell/page/TPagePrinter.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "common/ui/MessageBox.h"
#include "shell/TBrowserTab.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"

TPagePrinter::TPagePrinter(TWindowCommands& window, TTabsModel& tabs)
    : window_(window), tabs_(tabs), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    AskPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, &window_.Window());
        return dialog.exec() == QDialog::Accepted;
    };
}

TPagePrinter::~TPagePrinter() = default;

void TPagePrinter::Print() {
    TBrowserTab* record = tabs_.CurrentTab();
    TEngineView* view = record ? record->Shown() : nullptr;
    if (!view || printing_) return;
    // The print dialog is modal: if the current tab or its view changed meanwhile, the print is
    // dropped rather than sent to another page.
    if (!AskPrinter(*printer_)) return;
    if (tabs_.CurrentTab() != record || record->Shown() != view) return;
    printing_ = true;
    view->Output().Print(*printer_, [this](bool ok) {
        printing_ = false;
        // No message box while the tabs are closing.
        if (!ok && !tabs_.IsClosing()) ShowMessageBox(QStringLiteral("打印失败！"), 0);
    });
}

TEngineView* TPagePrinter::IeView() {
    TBrowserTab* record = tabs_.CurrentTab();
    TEngineView* view = record ? record->Shown() : nullptr;
    if (!view) return nullptr;
    if (view->Kind() != TEngineView::TKind::Ie) {
        ShowMessageBox(QStringLiteral("请切换到IE内核"), 0);
        return nullptr;
    }
    return view;
}

void TPagePrinter::PrintPreview() {
    TEngineView* view = IeView();
    if (!view || printing_) return;
    // The page's engine lays the print out and draws its pages; the preview shows them.
    printing_ = true;
    // The preview opens only if the view's widget still exists when the pages arrive.
    const QPointer<QWidget> alive(view->Widget());
    view->Output().PreviewPages(*printer_, [this, alive](const std::vector<QImage>& pages) {
        printing_ = false;
        if (alive && !tabs_.IsClosing()) ShowPreview(pages);
    });
}

void TPagePrinter::ShowPreview(const std::vector<QImage>& pages) {
    QPrintPreviewDialog preview(printer_.get(), &window_.Window());
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &preview, [&pages](QPrinter* printer) {
            QPainter painter(printer);
            for (size_t i = 0; i < pages.size(); ++i) {
                // Each image after the first starts a new sheet; each is scaled to fit the
                // painter's viewport, keeping its aspect ratio, and drawn at the top-left corner.
                if (i > 0) printer->newPage();
                const QRect area = painter.viewport();
                const QImage page =
                    pages[i].scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                painter.drawImage(area.topLeft(), page);
            }
        });
    preview.exec();
}

void TPagePrinter::PageSetup() {
    if (!IeView()) return;
    // Changes made here stay in printer_ and apply to later prints and previews.
    QPageSetupDialog setup(printer_.get(), &window_.Window());
    setup.setWindowTitle(QStringLiteral("页面设置"));
    setup.exec();
}
