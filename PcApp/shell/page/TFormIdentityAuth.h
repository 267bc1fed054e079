#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "身份认证": asks for the user name and password a server wants.
class TFormIdentityAuth : public QDialog {
public:
    explicit TFormIdentityAuth(QWidget* parent);

    // "位于 realm 的服务器 host:port 要求用户和密码。"
    static QString PromptText(const QString& realm, const QString& host, int port);
    // The server refused what was typed last time: the box says so, keeps the user name and
    // waits in the password field.
    void SayRefused(const QString& user);

    QLabel* LabelPrompt;
    QLabel* Label1;
    QLabel* LabelRefused;  // shown when the server refused the last answer
    QLineEdit* bsSkinEditUserName;
    QLineEdit* bsSkinPasswordEdit;
    QPushButton* bsSkinButtonOK;
    QPushButton* bsSkinButtonCancel;
};
