/*
 * Builds the registration dialog's fields in one form group. On OK it checks the entries with
 * TDomainRegistration::Validate, then sends them through Send on a worker thread. While the send
 * runs, the UI thread keeps processing events other than user input, so the window repaints but
 * cannot be used. Success shows a message and accepts the dialog; failure shows a warning and
 * leaves it open for another try.
 */
#include "service/ui/TFormDomainAdd.h"

#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <future>

#include "common/MessageBoxRules.h"
#include "common/ui/MessageBox.h"

TFormDomainAdd::TFormDomainAdd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormDomainAdd"));
    setWindowTitle(QStringLiteral("品牌官网安全认证信息"));
    auto* group = new QGroupBox(QStringLiteral("品牌官网安全认证信息"), this);
    auto* form = new QFormLayout(group);
    // Makes a line edit in the group, gives it name as its object name and adds it as a row under
    // label; rows appear in the order of the calls.
    const auto edit = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    bsSkinEditWebsiteName = edit("bsSkinEditWebsiteName", "显示名：");
    bsSkinEditDomain = edit("bsSkinEditDomain", "域名：");
    bsSkinEditContacts = edit("bsSkinEditContacts", "联系人：");
    bsSkinEditApplyTime = edit("bsSkinEditApplyTime", "申请时间：");
    // The apply time is filled with today's date and cannot be edited; it is not part of the
    // TRegistrationForm built in OkClick.
    bsSkinEditApplyTime->setReadOnly(true);
    bsSkinEditApplyTime->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    bsSkinEditMobile = edit("bsSkinEditMobile", "手机号：");
    bsSkinEditPhone = edit("bsSkinEditPhone", "电话：");
    bsSkinEditCompanyAddress = edit("bsSkinEditCompanyAddress", "公司地址：");
    bsSkinEditCompanyName = edit("bsSkinEditCompanyName", "公司名称：");
    bsSkinEditLicenseNum = edit("bsSkinEditLicenseNum", "营业执照号：");
    bsSkinEditQQ = edit("bsSkinEditQQ", "QQ号：");
    bsSkinComboBoxExpireTime = new QComboBox(group);
    bsSkinComboBoxExpireTime->setObjectName(QStringLiteral("bsSkinComboBoxExpireTime"));
    // The period is sent as the chosen item's text, one of "1", "2", "3" or "5" years.
    bsSkinComboBoxExpireTime->addItems({"1", "2", "3", "5"});
    auto* expire = new QHBoxLayout;
    expire->addWidget(bsSkinComboBoxExpireTime);
    expire->addWidget(new QLabel(QStringLiteral("年"), group));
    expire->addStretch(1);
    form->addRow(QStringLiteral("开通时长："), expire);
    bsSkinButtonOK = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButtonOK->setObjectName(QStringLiteral("bsSkinButtonOK"));
    bsSkinButtonOK->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));
    auto* note = new QLabel(QStringLiteral("客服电话：400-820-0000，如有疑问请联系客服。"), this);
    note->setStyleSheet(QStringLiteral("color: #607d8b;"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    buttons->addWidget(bsSkinButtonOK);
    buttons->addWidget(bsSkinButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(bsSkinButtonOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The width is at least 420 pixels, and the size cannot change afterwards.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

void TFormDomainAdd::OkClick() {
    QLineEdit* const edits[] = {
        bsSkinEditWebsiteName, bsSkinEditDomain,     bsSkinEditContacts,
        bsSkinEditMobile,      bsSkinEditPhone,      bsSkinEditCompanyAddress,
        bsSkinEditCompanyName, bsSkinEditLicenseNum, bsSkinEditQQ};
    TRegistrationForm form{bsSkinEditWebsiteName->text().toStdString(),
                           bsSkinEditDomain->text().toStdString(),
                           bsSkinEditContacts->text().toStdString(),
                           bsSkinEditMobile->text().toStdString(),
                           bsSkinEditPhone->text().toStdString(),
                           bsSkinEditCompanyAddress->text().toStdString(),
                           bsSkinEditCompanyName->text().toStdString(),
                           bsSkinEditLicenseNum->text().toStdString(),
                           bsSkinEditQQ->text().toStdString(),
                           bsSkinComboBoxExpireTime->currentText().toStdString()};
    const TDomainRegistration::TCheck check = TDomainRegistration::Validate(form);
    // Same order as edits above, so each edit gets back its own field's text as it stands after
    // Validate; for example, the domain edit receives form.domain.
    const std::string trimmed[] = {form.websiteName, form.domain,     form.contacts,
                                   form.mobile,      form.phone,      form.companyAddress,
                                   form.companyName, form.licenseNum, form.qq};
    for (int i = 0; i < 9; ++i) edits[i]->setText(QString::fromStdString(trimmed[i]));
    // Validation failed: show its message and focus the offending edit, without sending anything.
    if (check.field != TDomainRegistration::TField::None) {
        ShowMessageBox(QString::fromStdString(check.message), MB_OK);
        // Indexed by the numeric value of check.field, so only field values 1 to 4 have an edit to
        // focus.
        QLineEdit* const fieldEdit[] = {nullptr, bsSkinEditWebsiteName, bsSkinEditDomain,
                                        bsSkinEditContacts, bsSkinEditMobile};
        fieldEdit[static_cast<int>(check.field)]->setFocus();
        return;
    }
    // The request blocks: it runs on a worker while the window waits, its button disabled.
    bsSkinButtonOK->setEnabled(false);
    // Send and form are copied into the task, so the worker never reads the dialog's widgets; an
    // empty Send counts as a failure.
    auto sent = std::async(std::launch::async, [send = Send, form] { return send && send(form); });
    QEventLoop wait;
    // Polls every 20 ms. ExcludeUserInputEvents keeps clicks and keys from reaching any window,
    // while paint and timer events still run.
    while (sent.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        wait.processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    bsSkinButtonOK->setEnabled(true);
    // get() does not block here, because the loop ended on future_status::ready.
    if (sent.get()) {
        ShowMessageBox(QString::fromUtf8(TDomainRegistration::kSucceeded), MB_OK);
        accept();
    } else {
        ShowMessageBox(QString::fromUtf8(TDomainRegistration::kFailed), MB_ICONWARNING);
    }
}
