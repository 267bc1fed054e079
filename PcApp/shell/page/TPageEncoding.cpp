#include "shell/page/TPageEncoding.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include "common/TextUtils.h"
#include "shell/TBrowserTab.h"
#include "shell/TTabSheet.h"
#include "shell/TTabsModel.h"
#include "shell/page/PageCharset.h"

namespace {

struct TChoice {
    const char* caption;
    const char* charset;
    const char* name;
};
const TChoice kChoices[] = {{"自动检测", "", "NPopEncodingAuto"},
                            {"UTF-8", "UTF-8", "NPopEncodingUtf8"},
                            {"GBK", "GBK", "NPopEncodingGbk"},
                            {"GB18030", "GB18030", "NPopEncodingGb18030"},
                            {"Big5", "Big5", "NPopEncodingBig5"}};

}  // namespace

TPageEncoding::TPageEncoding(QWidget& window, TTabsModel& tabs)
    : tabs_(tabs), menu_(new QMenu(QStringLiteral("编码"), &window)) {
    menu_->setObjectName(QStringLiteral("NPopEncoding"));
    auto* group = new QActionGroup(menu_);
    for (const TChoice& choice : kChoices) {
        QAction* action = menu_->addAction(QString::fromUtf8(choice.caption), &window,
                                           [this, choice] { Choose(choice.charset); });
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        action->setData(QString::fromLatin1(choice.charset));
        group->addAction(action);
    }
    QObject::connect(menu_, &QMenu::aboutToShow, &window, [this] {
        const TBrowserTab* record = tabs_.CurrentTab();
        const QString chosen = QString::fromStdString(record ? record->Encoding : std::string());
        for (QAction* action : menu_->actions()) {
            action->setEnabled(record && record->Shown());
            action->setChecked(action->data().toString() == chosen);
        }
    });
}

void TPageEncoding::Choose(const std::string& charset) {
    TBrowserTab* record = tabs_.CurrentTab();
    TEngineView* view = record ? record->Shown() : nullptr;
    if (!view) return;
    record->Encoding = charset;
    record->LoadSeen = {};
    // Detection starts again from the engine's default; the page's next load is read anew.
    view->SetTextEncoding(charset.empty() ? kDefaultTextEncoding : charset);
    if (charset.empty()) {
        view->Reload();
        return;
    }
    // A chosen set holds against what the page or its server declares, which a reload would
    // only obey again. (The document's own character set does not tell what it was last read
    // in: a page read anew keeps the one it came in.)
    view->ReadDocumentAs(charset);
}

void TPageEncoding::PageLoaded(TBrowserTab* record) {
    TEngineView* view = record ? record->Shown() : nullptr;
    if (!view) return;
    const std::string url = view->Url();
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://") &&
        !StartsWithNoCase(url, "file:"))
        return;
    // First only how the page was read: a page read in another set than the view's default
    // declared it (or the engine recognised it), and a META says so without reading it again.
    const QPointer<TTabSheet> sheet = record->Sheet;
    view->AskDocumentSource(false, [this, sheet, view, url](const TDocumentSource& read) {
        if (!tabs_.TabShowing(sheet, view, url) || read.declaredInPage ||
            !PageCharset::SameFamily(read.charset, view->TextEncoding()))
            return;
        view->AskDocumentSource(true, [this, sheet, view, url](const TDocumentSource& source) {
            TBrowserTab* current = tabs_.TabShowing(sheet, view, url);
            // What could not be read, or what declares its character set, stays as it is.
            if (!current || source.declaredInPage ||
                (source.contentType.empty() && source.bytes.empty()) ||
                !PageCharset::Declared(source.contentType, source.bytes).empty())
                return;
            const std::string wanted =
                current->Encoding.empty() ? PageCharset::Detect(source.bytes) : current->Encoding;
            if (wanted.empty() || PageCharset::SameFamily(wanted, source.charset)) return;
            view->SetTextEncoding(wanted);
            view->Reload();
        });
    });
}
