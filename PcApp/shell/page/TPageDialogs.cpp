#include "shell/page/TPageDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"
#include "shell/TEngineView.h"
#include "shell/TFormMain.h"
#include "shell/TTabSheet.h"
#include "shell/page/TFormIdentityAuth.h"

void TPageDialogs::ScriptDialog(TScriptDialog& dialog) {
    dialog.accepted = false;
    if (main_.IsClosing()) return;
    const QString message = QString::fromStdString(dialog.message);
    switch (dialog.kind) {
        case TScriptDialog::TKind::Alert:
            ShowMessageBox(message, MB_OK);
            dialog.accepted = true;
            break;
        case TScriptDialog::TKind::Confirm:
            dialog.accepted = ShowMessageBox(message, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
            break;
        case TScriptDialog::TKind::BeforeUnload:
            dialog.accepted =
                ShowMessageBox(QStringLiteral("确定要离开此页吗？您所做的更改可能不会保存。"),
                               MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
            break;
        case TScriptDialog::TKind::Prompt: {
            QInputDialog box(QApplication::activeWindow());
            box.setWindowTitle(QStringLiteral("Quillmere"));
            box.setLabelText(message);
            box.setTextValue(QString::fromStdString(dialog.defaultText));
            box.setOkButtonText(QStringLiteral("确定"));
            box.setCancelButtonText(QStringLiteral("取消"));
            dialog.accepted = box.exec() == QDialog::Accepted;
            if (dialog.accepted) dialog.text = box.textValue().toStdString();
            break;
        }
    }
}

bool TPageDialogs::Credentials(const TAuthRequest& request, std::string& user,
                               std::string& password) {
    if (main_.IsClosing()) return false;
    TFormIdentityAuth form(&main_);
    form.LabelPrompt->setText(TFormIdentityAuth::PromptText(
        QString::fromStdString(request.realm), QString::fromStdString(request.host), request.port));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 kRefusalMs = 60 * 1000;
    if (lastSignIn_.host == request.host && lastSignIn_.port == request.port &&
        lastSignIn_.realm == request.realm && now - lastSignIn_.at < kRefusalMs)
        form.SayRefused(QString::fromStdString(lastSignIn_.user));
    if (form.exec() != QDialog::Accepted) {
        lastSignIn_ = {};
        return false;
    }
    user = form.bsSkinEditUserName->text().toStdString();
    password = form.bsSkinPasswordEdit->text().toStdString();
    lastSignIn_ = {request.host, request.port, request.realm, user,
                   QDateTime::currentMSecsSinceEpoch()};
    return true;
}

void TPageDialogs::CloseRequested(TEngineView* view) {
    if (main_.IsClosing()) return;
    TBrowserTab* tab = main_.RecordOfView(view);
    if (!tab || tab->Shown() != view) return;
    // A page the user opened asks before it goes; one a script opened closes at once, as in
    // the Chromium engine, which lets only those close.
    if (view->Kind() == TEngineView::TKind::Ie && !view->OpenedByScript() &&
        ShowMessageBox(QStringLiteral("您查看的网页正在试图关闭窗口。\r\n\r\n是否关闭此窗口?"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    main_.PostCloseTab(main_.PageIndexOf(tab->Sheet));
}
