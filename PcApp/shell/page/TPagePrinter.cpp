#include "shell/page/TPagePrinter.h"

#include <QPageSetupDialog>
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
    if (!AskPrinter(*printer_)) return;
    if (tabs_.CurrentTab() != record || record->Shown() != view) return;
    printing_ = true;
    view->Output().Print(*printer_, [this](bool ok) {
        printing_ = false;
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
    QPrintPreviewDialog preview(printer_.get(), &window_.Window());
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // The tab may close while the preview is open.
    const QPointer<QWidget> alive(view->Widget());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [view, alive](QPrinter* printer) {
                         if (alive) view->Output().Print(*printer, [](bool) {});
                     });
    preview.exec();
}

void TPagePrinter::PageSetup() {
    if (!IeView()) return;
    QPageSetupDialog setup(printer_.get(), &window_.Window());
    setup.setWindowTitle(QStringLiteral("页面设置"));
    setup.exec();
}
