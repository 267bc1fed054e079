/*
 * Builds the credentials dialog in code. It holds a prompt, a fixed warning, a refusal line hidden
 * until SayRefused, the user and password fields, and OK and Cancel buttons wired to accept and
 * reject. Callers fill LabelPrompt from PromptText, run the dialog, and read the two fields once
 * it is accepted. Every widget is a child of the dialog, so all go with it.
 */
#include "shell/page/TFormIdentityAuth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ui/ScreenUtils.h"

TFormIdentityAuth::TFormIdentityAuth(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormIdentityAuth"));
    setWindowTitle(QStringLiteral("身份认证"));
    // A fixed size means the layout works within 417 by 247 and the user cannot resize the dialog.
    // The word-wrapped labels break to this width.
    setFixedSize(417, 247);
    LabelPrompt = new QLabel(this);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    LabelPrompt->setWordWrap(true);
    Label1 = new QLabel(
        QStringLiteral(
            "警告：此服务器要求以不安全的方式发送你的用户名和密码（没有安全链接的基本认证）。"),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: #b26a00;"));
    LabelRefused = new QLabel(QStringLiteral("用户名或密码不正确，请重新输入。"), this);
    LabelRefused->setObjectName(QStringLiteral("LabelRefused"));
    LabelRefused->setStyleSheet(QStringLiteral("color: #c62828; font-weight: bold;"));
    // Hidden at first, so a first request shows only the prompt and the warning.
    LabelRefused->hide();
    bsSkinEditUserName = new QLineEdit(this);
    bsSkinEditUserName->setObjectName(QStringLiteral("bsSkinEditUserName"));
    bsSkinPasswordEdit = new QLineEdit(this);
    bsSkinPasswordEdit->setObjectName(QStringLiteral("bsSkinPasswordEdit"));
    // Password echo mode keeps the typed password off the screen.
    bsSkinPasswordEdit->setEchoMode(QLineEdit::Password);
    bsSkinButtonOK = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButtonOK->setObjectName(QStringLiteral("bsSkinButtonOK"));
    // As the default button it takes Enter from either field, so Enter accepts the dialog.
    bsSkinButtonOK->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("用户名："), this), 0, 0);
    fields->addWidget(bsSkinEditUserName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("密码："), this), 1, 0);
    fields->addWidget(bsSkinPasswordEdit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bsSkinButtonOK);
    buttons->addWidget(bsSkinButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(LabelPrompt);
    layout->addWidget(Label1);
    layout->addWidget(LabelRefused);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(bsSkinButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Centred last, once the fixed size is set, so the position uses the final size.
    CenterOnScreen(this);
}

QString TFormIdentityAuth::PromptText(const QString& realm, const QString& host, int port) {
    // One arg call fills %1 with realm and %2 with host; the port then fills %3. Example: realm
    // "office", host "example.com" and port 8080 put "office" first and "example.com:8080" after
    // it.
    return QStringLiteral("位于 %1 的服务器 %2:%3 要求用户和密码。").arg(realm, host).arg(port);
}

// The password field is left as it is and takes focus, so the user types only the password again.
void TFormIdentityAuth::SayRefused(const QString& user) {
    LabelRefused->show();
    bsSkinEditUserName->setText(user);
    bsSkinPasswordEdit->setFocus();
}
