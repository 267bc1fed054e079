#pragma once

#include <QDialog>

#include "tools/ProxySetting.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Internet 属性": how both engines reach the web — the desktop's proxy, none, or an HTTP or
// SOCKS proxy the user names. Accepting checks the proxy first.
class TFormInternetOptions : public QDialog {
public:
    TFormInternetOptions(QWidget* parent, const TProxySetting& current);

    // What the window shows now.
    TProxySetting Setting() const;
    void accept() override;

    QRadioButton* RadioSystem;
    QRadioButton* RadioNone;
    QRadioButton* RadioManual;
    QComboBox* ComboType;
    QLineEdit* EditHost;
    QSpinBox* EditPort;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

private:
    void UpdateEnabled();
};
