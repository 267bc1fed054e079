/*
 * Shows the questions a page asks, over its own tab or window. Script dialogs run nested and are
 * listed in open_ while they wait, so that Dismiss, TabClosing and DismissAll can end them.
 * Per-page counts in each view's DialogsAsked decide when a page is offered to be blocked, and
 * when it is refused at once. Credentials treat a repeat request from the same host, port and
 * realm within a minute as a refusal of the last answer.
 */
#include "shell/page/TPageDialogs.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"
#include "shell/TEngineView.h"
#include "shell/TTabSheet.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "shell/page/TFormIdentityAuth.h"
#include "shell/page/TTabDialog.h"

TEngineView::TDialogsAsked& TPageDialogs::AsksOf(TEngineView* view) {
    TEngineView::TDialogsAsked& asked = view->DialogsAsked;
    // A different URL replaces the record with a fresh one for that URL, so the count and the
    // block start over for each page.
    if (asked.url != view->Url()) asked = {view->Url()};
    return asked;
}

void TPageDialogs::ScriptDialog(TEngineView* view, TScriptDialog& dialog) {
    // Set to cancelled first, so every early return refuses the dialog.
    dialog.accepted = false;
    if (tabs_.IsClosing()) return;
    TEngineView::TDialogsAsked& asks = AsksOf(view);
    TBrowserTab* tab = tabs_.RecordOfView(view);
    if (asks.blocked) return;
    ++asks.count;
    // Leaving is the browser's question, asked however often the page leaves.
    const bool offerBlock = asks.count >= 2 && dialog.kind != TScriptDialog::TKind::BeforeUnload;
    TTabDialog box(tab ? tab->Sheet.data() : nullptr, dialog, TTabDialog::Caption(dialog.origin),
                   offerBlock);
    // The page waits for the answer and takes no input meanwhile; the rest of the window does.
    QPointer<QWidget> page = view->Widget();
    // Held in a QPointer because the widget can be destroyed while the box's loop runs; the checks
    // below then skip it.
    page->setEnabled(false);
    open_.emplace_back(view, &box);
    dialog.accepted = box.Exec();
    // The entry is found by box, not by view, since one view can have nested boxes open.
    open_.erase(std::find_if(open_.begin(), open_.end(),
                             [&box](const auto& entry) { return entry.second == &box; }));
    if (page) page->setEnabled(true);
    if (dialog.accepted) dialog.text = box.Text().toStdString();
    // The view's page may have changed while the box waited.
    if (box.BlockMore()) AsksOf(view).blocked = true;
    // Focus goes back only when the view is still the tab's shown view and the tab is current.
    if (dialog.accepted && page && tab && tab->Shown() == view && tabs_.CurrentTab() == tab)
        page->setFocus();
}

void TPageDialogs::Dismiss(TEngineView* view, bool block) {
    if (!view) return;
    // Blocking first means a dialog the page asks for while being dismissed is refused at once.
    if (block) AsksOf(view).blocked = true;
    for (const auto& [asker, box] : open_)
        if (asker == view) box->Dismiss();
}

void TPageDialogs::TabClosing(TBrowserTab& tab) {
    // Both of the tab's views are dismissed; a null view returns at once.
    Dismiss(tab.Browser.get(), true);
    Dismiss(tab.WebBrowser.get(), true);
}

void TPageDialogs::DismissAll() {
    for (const auto& [asker, box] : open_) {
        // Each asking page is blocked as well, so nothing new opens while the window closes.
        AsksOf(asker).blocked = true;
        box->Dismiss();
    }
}

bool TPageDialogs::Credentials(const TAuthRequest& request, std::string& user,
                               std::string& password) {
    if (tabs_.IsClosing()) return false;
    TFormIdentityAuth form(&window_.Window());
    form.LabelPrompt->setText(TFormIdentityAuth::PromptText(
        QString::fromStdString(request.realm), QString::fromStdString(request.host), request.port));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 kRefusalMs = 60 * 1000;
    // Example: answered at second 0, asked again at second 20 for the same place, the box shows
    // the refusal with the last user; asked at second 70, it shows none.
    if (lastSignIn_.host == request.host && lastSignIn_.port == request.port &&
        lastSignIn_.realm == request.realm && now - lastSignIn_.at < kRefusalMs)
        form.SayRefused(QString::fromStdString(lastSignIn_.user));
    if (form.exec() != QDialog::Accepted) {
        // A cancel forgets the last answer, so the next request starts without a refusal.
        lastSignIn_ = {};
        return false;
    }
    user = form.bsSkinEditUserName->text().toStdString();
    password = form.bsSkinPasswordEdit->text().toStdString();
    // The time is taken after the dialog has closed, so the minute counts from the answer, not
    // from the question.
    lastSignIn_ = {request.host, request.port, request.realm, user,
                   QDateTime::currentMSecsSinceEpoch()};
    return true;
}

void TPageDialogs::CloseRequested(TEngineView* view) {
    if (tabs_.IsClosing()) return;
    TBrowserTab* tab = tabs_.RecordOfView(view);
    // Only the tab's shown view may close it.
    if (!tab || tab->Shown() != view) return;
    // A page the user opened asks before it goes; one a script opened closes at once, as in
    // the Chromium engine, which lets only those close.
    if (view->Kind() == TEngineView::TKind::Ie && !view->OpenedByScript() &&
        ShowMessageBox(QStringLiteral("您查看的网页正在试图关闭窗口。\r\n\r\n是否关闭此窗口?"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // The close is posted by the sheet's page index, not carried out here.
    tabs_.PostCloseTab(tabs_.PageIndexOf(tab->Sheet));
}
