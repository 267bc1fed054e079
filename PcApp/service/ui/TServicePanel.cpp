/*
 * Provides dialogs that show the service's web pages through TPanelPages::create, each page made
 * by AddPage with a script-dialog handler. When a page raises a dialog that PanelProtocol::Command
 * turns into an address, the address opens in a new tab with the panel's engine and the panel
 * closes as accepted. The courier panel shows three such pages on tabs and the net-bank panel one
 * page with engine 1. The software market is a frameless window with its own draggable title
 * strip.
 */
#include "service/ui/TServicePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ui/ScreenUtils.h"
#include "service/PanelProtocol.h"

TServicePanel::TServicePanel(const TPanelPages& pages, int linkEngine, QWidget* parent,
                             Qt::WindowFlags flags)
    : QDialog(parent, flags), pages_(pages), linkEngine_(linkEngine) {}

// The handler returns false for dialogs that Command does not turn into an address, which leaves
// them to the view's own handling.
QWidget* TServicePanel::AddPage(QWidget* parent, const std::string& path) {
    return pages_.create(parent, pages_.serviceBaseUrl + path,
                         [this](const std::string& message, const std::string& pageUrl) {
                             const auto target =
                                 PanelProtocol::Command(message, pageUrl, pages_.serviceBaseUrl);
                             if (!target) return false;
                             pages_.openInNewTab(*target, linkEngine_);
                             accept();
                             return true;
                         });
}

TFormCourier::TFormCourier(const TPanelPages& pages, QWidget* parent)
    : TServicePanel(pages, 0, parent) {
    setObjectName(QStringLiteral("TFormCourier"));
    setWindowTitle(QStringLiteral("快递"));
    setFixedSize(319, 392);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("bsSkinPageControl1"));
    const std::pair<const char*, const char*> pagesOf[] = {
        {"快递查询", "home/index.php?s=/Courier/index/category/0"},
        {"物流查询", "home/index.php?s=/Courier/index/category/1"},
        {"国际货运", "home/index.php?s=/Courier/index/category/2"}};
    // Object names run crm1, crm2, crm3 in tab order.
    int index = 1;
    for (const auto& [caption, path] : pagesOf) {
        auto* sheet = new QWidget(tabs);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        // Each page sits in a sheet without margins, so the view fills its tab.
        QWidget* view = AddPage(sheet, path);
        view->setObjectName(QStringLiteral("crm%1").arg(index++));
        layout->addWidget(view);
        tabs->addTab(sheet, QString::fromUtf8(caption));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
}

// Passes link engine 1, so addresses raised by its page open in that engine; the courier and
// software panels pass 0.
TFormNetBank::TFormNetBank(const TPanelPages& pages, QWidget* parent)
    : TServicePanel(pages, 1, parent) {
    setObjectName(QStringLiteral("TFormNetBank"));
    setWindowTitle(QStringLiteral("安全网银"));
    setFixedSize(316, 360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* view = AddPage(this, "home/index.php?s=/NetBank/index");
    view->setObjectName(QStringLiteral("crm"));
    layout->addWidget(view);
}

TFormManageSoftware::TFormManageSoftware(const TPanelPages& pages, QWidget* parent)
    : TServicePanel(pages, 0, parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TFormManageSoftware"));
    setWindowTitle(QStringLiteral("软件市场"));
    setFixedSize(1052, 753);
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("bsSkinPanelTool"));
    strip->setStyleSheet(
        QStringLiteral("#bsSkinPanelTool { background: #2f6fb5; } QLabel { color: white; }"));
    strip->setFixedHeight(34);
    auto* title = new QLabel(QStringLiteral("软件市场"), strip);
    title->setObjectName(QStringLiteral("LabelTitle"));
    auto* submit = new QPushButton(QStringLiteral("提供软件"), strip);
    submit->setObjectName(QStringLiteral("bsSkinButtonSubmitSoftware"));
    auto* close = new QToolButton(strip);
    close->setObjectName(QStringLiteral("bsSkinSpeedButtonClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("后退"));
    close->setAutoRaise(true);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 2, 6, 2);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(submit);
    row->addWidget(close);
    // Only the strip and its title are filtered, so presses on the submit and close buttons are
    // not taken as drags.
    for (QWidget* handle : {static_cast<QWidget*>(strip), static_cast<QWidget*>(title)})
        handle->installEventFilter(this);
    connect(submit, &QPushButton::clicked, this, [this] {
        // This button opens its page directly with engine 0, not through a page dialog.
        pages_.openInNewTab(pages_.serviceBaseUrl + "home/index.php?s=/Software/Submit", 0);
        accept();
    });
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(strip);
    QWidget* view = AddPage(this, "home/index.php?s=/Software/index");
    view->setObjectName(QStringLiteral("crm"));
    layout->addWidget(view, 1);
    CenterOnScreen(this);
}

bool TFormManageSoftware::eventFilter(QObject* watched, QEvent* event) {
    // The title strip moves the window as a title bar would.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        dragging_ = true;
        // Keeps the cursor's offset from the frame's top-left so the window follows without
        // jumping: a press at global (500, 300) on a frame at (400, 280) keeps (100, 20), and a
        // move to (600, 350) places the frame at (500, 330).
        dragFrom_ = mouse->globalPos() - frameGeometry().topLeft();
    } else if (event->type() == QEvent::MouseMove && dragging_) {
        move(mouse->globalPos() - dragFrom_);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The release of any button ends the drag.
        dragging_ = false;
    }
    // The event is passed on, not consumed, so the strip and title still receive it.
    return QDialog::eventFilter(watched, event);
}
