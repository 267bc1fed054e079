#pragma once

#include <QDialog>
#include <functional>
#include <string>

// What the service's panels need of the browser: a Chromium view in the panel loading an
// address (its script dialogs offered to the panel first, which answers true when it took
// one), opening an address in a tab, and the service's address.
struct TPanelPages {
    using TDialogHandler =
        std::function<bool(const std::string& message, const std::string& pageUrl)>;
    std::function<QWidget*(QWidget* parent, const std::string& url, TDialogHandler onDialog)>
        create;
    std::function<void(const std::string& url, int engine)> openInNewTab;
    std::string serviceBaseUrl;
};

// A window of the service's pages. A page of the service that raises "TALVOR:<address>"
// has the address opened in a tab (in the panel's engine) and closes the panel.
class TServicePanel : public QDialog {
public:
    TServicePanel(const TPanelPages& pages, int linkEngine, QWidget* parent,
                  Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    // A view of the service's page at path, inside parent.
    QWidget* AddPage(QWidget* parent, const std::string& path);

    const TPanelPages& pages_;

private:
    int linkEngine_;
};

// "快递": parcel, freight and international tracking on three tabs.
class TFormCourier : public TServicePanel {
public:
    TFormCourier(const TPanelPages& pages, QWidget* parent);
};

// "安全网银": the banks' sites, opened in the compatibility engine.
class TFormNetBank : public TServicePanel {
public:
    TFormNetBank(const TPanelPages& pages, QWidget* parent);
};

// "软件市场": a large window of its own with a title strip, "提供软件" and a close button.
class TFormManageSoftware : public TServicePanel {
public:
    TFormManageSoftware(const TPanelPages& pages, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint dragFrom_;
    bool dragging_ = false;
};
