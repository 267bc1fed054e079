#pragma once

#include <QDialog>
#include <functional>

#include "service/TDomainRegistration.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// "品牌官网安全认证信息": a site owner applies for the identity badge.
class TFormDomainAdd : public QDialog {
public:
    explicit TFormDomainAdd(QWidget* parent);

    QLineEdit* bsSkinEditWebsiteName;
    QLineEdit* bsSkinEditDomain;
    QLineEdit* bsSkinEditContacts;
    QLineEdit* bsSkinEditApplyTime;
    QLineEdit* bsSkinEditMobile;
    QLineEdit* bsSkinEditPhone;
    QLineEdit* bsSkinEditCompanyAddress;
    QLineEdit* bsSkinEditCompanyName;
    QLineEdit* bsSkinEditLicenseNum;
    QLineEdit* bsSkinEditQQ;
    QComboBox* bsSkinComboBoxExpireTime;
    QPushButton* bsSkinButtonOK;
    QPushButton* bsSkinButtonCancel;

    // Sends the form (blocking; it runs off the window's thread); true when the service
    // accepted it.
    std::function<bool(const TRegistrationForm&)> Send;

private:
    void OkClick();
};
