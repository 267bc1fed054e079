#include "shell/page/TPagePrinter.h"

#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "common/ui/MessageBox.h"
#include "shell/TBrowserTab.h"
#include "shell/TFormMain.h"

TPagePrinter::TPagePrinter(TFormMain& main)
    : main_(main), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    AskPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, &main_);
        return dialog.exec() == QDialog::Accepted;
    };
}

TPagePrinter::~TPagePrinter() = default;

void TPagePrinter::Print() {
    TBrowserTab* record = main_.Tabs().CurrentTab();
    TEngineView* view = record ? record->Shown() : nullptr;
    if (!view || printing_) return;
    if (!AskPrinter(*printer_)) return;
    if (main_.Tabs().CurrentTab() != record || record->Shown() != view) return;
    printing_ = true;
    view->Output().Print(*printer_, [this](bool ok) {
        printing_ = false;
        if (!ok && !main_.IsClosing()) ShowMessageBox(QStringLiteral("打印失败！"), 0);
    });
}

TEngineView* TPagePrinter::IeView() {
    TBrowserTab* record = main_.Tabs().CurrentTab();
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
    QPrintPreviewDialog preview(printer_.get(), &main_);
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
    QPageSetupDialog setup(printer_.get(), &main_);
    setup.setWindowTitle(QStringLiteral("页面设置"));
    setup.exec();
}
