/*
 * Saves the current tab's page as an HTML file or a JPEG image, named after the tab caption. Both
 * get their path through AskPath, by default a save dialog; the HTML is asked of the engine before
 * the path, the image after. Each wait on the user or the engine is followed by a check that the
 * same tab is still current.
 */
#include "shell/page/TPageSaver.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QSaveFile>

#include "common/ui/MessageBox.h"
#include "downloads/DownloadNames.h"
#include "shell/TBrowserTab.h"
#include "shell/TTabSheet.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "shell/page/SavedHtml.h"

namespace {

// The tab's caption as a file name.
QString NameOf(const TTabsModel& tabs, const char* extension) {
    const QString caption = tabs.PageCaption(tabs.ActivePageIndex());
    std::string name = SafeFileName(caption.toStdString());
    // A caption that leaves nothing once made safe gives "page", e.g. "page.html".
    if (name.empty()) name = "page";
    return QString::fromStdString(name) + QLatin1String(extension);
}

}  // namespace

TPageSaver::TPageSaver(TWindowCommands& window, TTabsModel& tabs, const std::string& downloadFolder)
    : window_(window), tabs_(tabs) {
    AskPath = [this, downloadFolder](const QString& title, const QString& name,
                                     const QString& filter) {
        const QString folder = QString::fromStdString(downloadFolder);
        // The folder string and the suggested name are joined as they are, with nothing put
        // between them.
        return QFileDialog::getSaveFileName(&window_.Window(), title, folder + name, filter);
    };
}

void TPageSaver::SaveHtml() {
    TBrowserTab* record = tabs_.CurrentTab();
    TEngineView* view = record ? record->Shown() : nullptr;
    if (!view) return;
    const QPointer<TTabSheet> sheet = record->Sheet;
    view->Output().Html([this, sheet](const std::string& html) {
        // The answer may come after the user moved on: only to the tab it was asked for.
        TBrowserTab* current = tabs_.CurrentTab();
        // sheet is a QPointer, so a tab closed meanwhile reads as null here.
        if (tabs_.IsClosing() || !sheet || !current || current->Sheet != sheet) return;
        const QString path = AskPath(QStringLiteral("保存网页"), NameOf(tabs_, ".html"),
                                     QStringLiteral("html网页 (*.htm *.html)"));
        if (path.isEmpty()) return;
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // open, short write or failed commit leaves any earlier file as it was and shows the
        // error.
        const std::string text = SavedHtml::ForFile(html) + "\n";
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()) ||
            !file.commit()) {
            ShowMessageBox(QStringLiteral("保存失败！%1").arg(file.errorString()), 0);
        }
    });
}

void TPageSaver::SaveImage() {
    TBrowserTab* record = tabs_.CurrentTab();
    TEngineView* view = record ? record->Shown() : nullptr;
    if (!view) return;
    QString path = AskPath(QStringLiteral("保存网页为图片"), NameOf(tabs_, ".jpg"),
                           QStringLiteral("*.jpg (*.jpg *.jpeg)"));
    // The dialog is modal; a tab switched or a view replaced meanwhile cancels the save.
    if (path.isEmpty() || tabs_.CurrentTab() != record || record->Shown() != view) return;
    // A name without a suffix gets .jpg, e.g. "news" becomes "news.jpg"; any other suffix is kept,
    // and the image is still written as JPEG at quality 90.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".jpg");
    view->Output().WholePage([view, path](const QImage& whole) {
        // An engine that gives only what is visible: the picture of the widget.
        const QImage image = whole.isNull() ? view->Widget()->grab().toImage() : whole;
        if (image.isNull() || !image.save(path, "JPG", 90))
            ShowMessageBox(QStringLiteral("保存失败！"), 0);
    });
}
