/*
 * Builds the fixed-size about dialog. The logo sits on the left spanning four rows, with title,
 * version, link and vendor name beside it and OK below. OK accepts the dialog. Clicking the link
 * builds the download address from serviceBaseUrl, passes it to OpenUrl if set, then accepts.
 */
#include "tools/ui/TFormAbout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "common/ui/ScreenUtils.h"

TFormAbout::TFormAbout(QWidget* parent, const QPixmap& logo, const QString& serviceBaseUrl)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TFormAbout"));
    setWindowTitle(QStringLiteral("关于") + QStringLiteral("Quillmere"));
    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(48, 48);
    ImageLogo->setPixmap(logo.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    bsSkinLabelTitle = new QLabel(QStringLiteral("Quillmere"), this);
    bsSkinLabelTitle->setObjectName(QStringLiteral("bsSkinLabelTitle"));
    bsSkinLabelTitle->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    bsSkinLabelVersion = new QLabel(QStringLiteral("版本号 V%1").arg(QStringLiteral("1.0")), this);
    bsSkinLabelVersion->setObjectName(QStringLiteral("bsSkinLabelVersion"));
    // The href is a fixed token and the shown text is the escaped base address. The click handler
    // ignores the token and uses serviceBaseUrl directly.
    bsSkinLinkLabel = new QLabel(
        QStringLiteral("<a href=\"site\">%1</a>").arg(serviceBaseUrl.toHtmlEscaped()), this);
    bsSkinLinkLabel->setObjectName(QStringLiteral("bsSkinLinkLabel"));
    LabelCompany = new QLabel(QStringLiteral("Hollin"), this);
    LabelCompany->setObjectName(QStringLiteral("LabelCompany"));
    bsSkinButtonOK = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButtonOK->setObjectName(QStringLiteral("bsSkinButtonOK"));
    bsSkinButtonOK->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 18, 20, 14);
    grid->setHorizontalSpacing(16);
    grid->addWidget(ImageLogo, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(bsSkinLabelTitle, 0, 1);
    grid->addWidget(bsSkinLabelVersion, 1, 1);
    grid->addWidget(bsSkinLinkLabel, 2, 1);
    grid->addWidget(LabelCompany, 3, 1);
    grid->addWidget(bsSkinButtonOK, 4, 1, Qt::AlignRight);
    // The dialog is fixed to the layout's preferred size, widened to at least 340 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
    connect(bsSkinButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bsSkinLinkLabel, &QLabel::linkActivated, this, [this, serviceBaseUrl] {
        // The path is appended with no separator, so the result only forms a path when
        // serviceBaseUrl ends in "/".
        if (OpenUrl) OpenUrl(serviceBaseUrl + QStringLiteral("home/index.php?s=/Index/down1"));
        accept();
    });
    CenterOnScreen(this);
}
