/*
 * Builds the proxy dialog from a given TProxySetting. Three radio buttons pick the mode. The type
 * combo, host field and port box are enabled only while the manual radio is checked. Setting()
 * reads the widgets back into a new TProxySetting. accept() closes the dialog only when that
 * setting's Problem() is empty and otherwise shows the problem text, while Cancel rejects without
 * any check.
 */
#include "tools/ui/TFormInternetOptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/ui/DialogParts.h"
#include "common/ui/MessageBox.h"

namespace {

// Sets the object name and returns the same widget, so a widget can be created and named in one
// expression; the name is read as Latin-1.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TFormInternetOptions::TFormInternetOptions(QWidget* parent, const TProxySetting& current)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TFormInternetOptions"));
    setWindowTitle(QStringLiteral("Internet 属性 "));
    auto* column = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("代理服务器"), this);
    auto* groupColumn = new QVBoxLayout(group);
    RadioSystem =
        Named(new QRadioButton(QStringLiteral("使用系统的代理设置"), group), "RadioSystem");
    RadioNone = Named(new QRadioButton(QStringLiteral("不使用代理服务器"), group), "RadioNone");
    RadioManual =
        Named(new QRadioButton(QStringLiteral("使用以下代理服务器："), group), "RadioManual");
    groupColumn->addWidget(RadioSystem);
    groupColumn->addWidget(RadioNone);
    groupColumn->addWidget(RadioManual);
    auto* form = new QFormLayout();
    // The 22-pixel left margin indents the manual fields under the radio buttons.
    form->setContentsMargins(22, 0, 0, 0);
    ComboType = Named(new QComboBox(group), "ComboType");
    ComboType->addItems({QStringLiteral("HTTP"), QStringLiteral("SOCKS5")});
    EditHost = Named(new QLineEdit(group), "EditHost");
    EditHost->setPlaceholderText(QStringLiteral("例如 proxy.example.com"));
    EditPort = Named(new QSpinBox(group), "EditPort");
    EditPort->setRange(0, 65535);
    // The special text replaces the minimum value, so a port of 0 shows as blank, as if unset.
    EditPort->setSpecialValueText(QStringLiteral(" "));
    form->addRow(QStringLiteral("类型："), ComboType);
    form->addRow(QStringLiteral("地址："), EditHost);
    form->addRow(QStringLiteral("端口："), EditPort);
    groupColumn->addLayout(form);
    column->addWidget(group);
    auto* note = new QLabel(QStringLiteral("设置对两种内核的网页都有效。"), this);
    note->setStyleSheet(QStringLiteral("color: #666;"));
    column->addWidget(note);
    const TDialogButtons buttons = MakeDialogButtons(this, QStringLiteral("确定"), "ButtonOK",
                                                     QStringLiteral("取消"), "ButtonCancel");
    ButtonOK = buttons.ok;
    ButtonCancel = buttons.cancel;
    column->addLayout(buttons.row);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The three radios share one parent and are auto-exclusive, so checking one unchecks the
    // others.
    switch (current.mode) {
        case TProxySetting::TMode::System:
            RadioSystem->setChecked(true);
            break;
        case TProxySetting::TMode::None:
            RadioNone->setChecked(true);
            break;
        case TProxySetting::TMode::Manual:
            RadioManual->setChecked(true);
            break;
    }
    // Index 1 is SOCKS5 and any other type shows as HTTP; Setting() maps the index back the same
    // way.
    ComboType->setCurrentIndex(current.type == TProxySetting::TType::Socks5 ? 1 : 0);
    EditHost->setText(QString::fromStdString(current.host));
    EditPort->setValue(current.port);
    // toggled fires for the radio turned off as well as the one turned on; UpdateEnabled only
    // reads the current state, so the extra call changes nothing.
    for (QRadioButton* radio : {RadioSystem, RadioNone, RadioManual})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    // This first call makes the enabled state match the mode loaded above, since no toggle has
    // fired yet.
    UpdateEnabled();
    setMinimumWidth(380);
}

void TFormInternetOptions::UpdateEnabled() {
    const bool manual = RadioManual->isChecked();
    ComboType->setEnabled(manual);
    EditHost->setEnabled(manual);
    EditPort->setEnabled(manual);
}

// Only None and Manual are set here; with RadioSystem checked, the mode stays at TProxySetting's
// default.
TProxySetting TFormInternetOptions::Setting() const {
    TProxySetting setting;
    if (RadioNone->isChecked()) setting.mode = TProxySetting::TMode::None;
    if (RadioManual->isChecked()) setting.mode = TProxySetting::TMode::Manual;
    // Type, host and port are read even when the mode is not Manual, so Problem() sees them in
    // every mode.
    setting.type =
        ComboType->currentIndex() == 1 ? TProxySetting::TType::Socks5 : TProxySetting::TType::Http;
    // Surrounding spaces are dropped, so a host of only spaces becomes empty.
    setting.host = EditHost->text().trimmed().toStdString();
    setting.port = EditPort->value();
    return setting;
}

void TFormInternetOptions::accept() {
    const std::string problem = Setting().Problem();
    if (!problem.empty()) {
        // On a problem the dialog stays open, with the user's entries kept, for correction.
        ShowMessageBox(QString::fromStdString(problem), 0);
        return;
    }
    QDialog::accept();
}
