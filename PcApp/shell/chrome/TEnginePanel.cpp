/*
 * Explains the current tab's engine on the window's engine icon. An event filter on the icon
 * refreshes the tool tip text whenever a tool tip is about to show, and turns a right click into a
 * popup panel. Both read the URL of the current tab's shown view, look it up in the kernel store
 * and format the result with EngineReason::Text, passing 1 for the IE kernel and 0 otherwise. The
 * panel's buttons close it, then either switch the engine or forget the site's stored choice and
 * refresh the tool tip.
 */
#include "shell/chrome/TEnginePanel.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/TBrowserServices.h"
#include "shell/TBrowserTab.h"
#include "shell/TFrameBrowser1.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "shell/chrome/EngineReason.h"
#include "store/TDomainKernel.h"

TEnginePanel::TEnginePanel(TWindowCommands& window, TTabsModel& tabs, TBrowserServices& services)
    : QObject(nullptr), window_(window), tabs_(tabs), services_(services) {
    window_.Frame()->ImageKernel->installEventFilter(this);
}

std::string TEnginePanel::Reason() const {
    TBrowserTab* record = tabs_.CurrentTab();
    // Empty when there is no tab, no shown view or no kernel store.
    if (!record || !record->Shown() || !services_.Kernels()) return {};
    const TKernelInfo site = services_.Kernels()->LookupKernel(record->Shown()->Url());
    return EngineReason::Text(record->Kernel == TBrowserTab::kIe ? 1 : 0, site);
}

void TEnginePanel::Update() {
    const std::string reason = Reason();
    // An empty reason leaves the previous tool tip as it was rather than clearing it.
    if (reason.empty()) return;
    window_.Frame()->ImageKernel->setToolTip(QString::fromStdString(reason) +
                                             QStringLiteral("\n单击切换内核，右键查看原因"));
}

bool TEnginePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_.Frame()->ImageKernel) return false;
    // The event is not consumed, so the icon goes on to show the text just set.
    if (event->type() == QEvent::ToolTip) Update();  // the page may have moved on meanwhile
    if (event->type() != QEvent::ContextMenu) return false;
    Open();
    // Consumed so that no other context menu opens on the icon.
    return true;
}

void TEnginePanel::Open() {
    TBrowserTab* record = tabs_.CurrentTab();
    if (!record || !record->Shown() || !services_.Kernels()) return;
    const std::string url = record->Shown()->Url();
    const TKernelInfo site = services_.Kernels()->LookupKernel(url);
    const bool ie = record->Kernel == TBrowserTab::kIe;
    // panel_ is a QPointer: a panel already deleted on close has reset it to null, and the delete
    // then does nothing.
    delete panel_;
    // A popup closes on a click outside it, and WA_DeleteOnClose then deletes it.
    panel_ = new QFrame(&window_.Window(), Qt::Popup);
    panel_->setObjectName(QStringLiteral("PanelEngineReason"));
    panel_->setAttribute(Qt::WA_DeleteOnClose);
    panel_->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(panel_);
    auto* title =
        new QLabel(ie ? QStringLiteral("兼容模式") : QStringLiteral("Chrome内核"), panel_);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    auto* reason = new QLabel(QString::fromStdString(EngineReason::Text(ie ? 1 : 0, site)), panel_);
    reason->setObjectName(QStringLiteral("LabelEngineReason"));
    column->addWidget(reason);
    auto* row = new QHBoxLayout();
    auto* change = new QPushButton(
        ie ? QStringLiteral("切换到Chrome内核") : QStringLiteral("切换到兼容模式"), panel_);
    change->setObjectName(QStringLiteral("ButtonSwitchEngine"));
    auto* forget = new QPushButton(QStringLiteral("忘记此网站的选择"), panel_);
    forget->setObjectName(QStringLiteral("ButtonForgetChoice"));
    // Forgetting is offered only when the site has a choice made by the user.
    forget->setEnabled(EngineReason::HasUserChoice(site));
    row->addWidget(change);
    row->addWidget(forget);
    column->addLayout(row);
    connect(change, &QPushButton::clicked, this, [this] {
        panel_->close();
        window_.SwitchEngine(true);
    });
    // The URL is captured when the panel opens, so forgetting applies to the page the panel
    // described even if the tab has moved on since.
    connect(forget, &QPushButton::clicked, this, [this, url] {
        panel_->close();
        services_.Kernels()->ForgetKernel(url);
        Update();
    });
    QWidget* icon = window_.Frame()->ImageKernel;
    // Sized to its contents first, so that it opens right under the icon's bottom-left corner.
    panel_->adjustSize();
    panel_->move(icon->mapToGlobal(QPoint(0, icon->height())));
    panel_->show();
}
