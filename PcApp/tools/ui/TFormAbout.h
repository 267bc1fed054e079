#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

// "关于Quillmere": the product, its version and the vendor's site.
class TFormAbout : public QDialog {
public:
    // serviceBaseUrl is shown as the link; a click on it asks for the download page.
    TFormAbout(QWidget* parent, const QPixmap& logo, const QString& serviceBaseUrl);

    QLabel* ImageLogo;
    QLabel* bsSkinLabelTitle;
    QLabel* bsSkinLabelVersion;
    QLabel* bsSkinLinkLabel;
    QLabel* LabelCompany;
    QPushButton* bsSkinButtonOK;

    // The link was clicked: the address to open in a new tab.
    std::function<void(const QString& url)> OpenUrl;
};
