/*
 * Builds the page's right-click menu from what lies under the click and runs the command picked.
 * Items turns the click data and the page's navigation state into an ordered list of ids, captions
 * and enabled flags without touching any widget. Show turns that list into a modal QMenu, and Run
 * maps the chosen id to a window, clipboard, view, history or saver call.
 */
#include "shell/page/TPageMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>

#include "shell/TEngineView.h"
#include "shell/TTabsModel.h"
#include "shell/TWindowCommands.h"
#include "shell/page/TPageSaver.h"
#include "shell/page/TTabHistory.h"

std::vector<TPageMenu::TItem> TPageMenu::Items(const TContextMenuData& data,
                                               const TPageState& page) {
    std::vector<TItem> items;
    // Every item is enabled unless the caller passes false.
    const auto add = [&](int id, const char* caption, bool enabled = true) {
        items.push_back({id, caption, enabled});
    };
    const auto separator = [&] {
        // A separator goes in only after a real item, so two groups never leave two separators in
        // a row; e.g. with no link and no image the first separator comes after 全选.
        if (!items.empty() && items.back().id != kSeparator)
            items.push_back({kSeparator, "", true});
    };
    if (!data.linkUrl.empty()) {
        add(kOpenLinkInNewTab, "在新标签中打开链接");
        add(kCopyLinkUrl, "复制链接地址");
        add(kSaveLink, "链接另存为...");
        separator();
    }
    if (!data.imageUrl.empty()) {
        add(kOpenImageInNewTab, "在新标签中打开图片");
        add(kCopyImageUrl, "复制图片地址");
        add(kSaveImage, "图片另存为...");
        separator();
    }
    // Cut and Paste exist only in an editable field; Copy also appears over a selection outside
    // one, and Cut and Copy stay disabled while nothing is selected.
    if (data.editable) add(kCut, "剪切", !data.selectedText.empty());
    if (data.editable || !data.selectedText.empty()) add(kCopy, "复制", !data.selectedText.empty());
    if (data.editable) add(kPaste, "粘贴");
    add(kSelectAll, "全选");
    separator();
    add(kBack, "后退(&B)", page.canGoBack);
    add(kForward, "前进(&F)", page.canGoForward);
    add(kReload, "刷新");
    separator();
    add(kSavePage, "网页另存为");
    add(kViewSource, "查看网页源代码(&V)");
    // The developer tools are offered only for a Chromium view.
    if (page.chromium) add(kInspect, "审查元素");
    return items;
}

void TPageMenu::Show(TEngineView* view, const TContextMenuData& data) {
    if (tabs_.IsClosing() || !view) return;
    QMenu menu(&window_.Window());
    menu.setObjectName(QStringLiteral("PopupMenuPage"));
    TBrowserTab* tab = tabs_.RecordOfView(view);
    // A view with a tab record answers from the tab's own history, the same one Run's back and
    // forward use; a view without one answers from the engine.
    const TPageState page{view->Kind() == TEngineView::TKind::Chromium,
                          tab ? TTabHistory::CanGoBack(*tab) : view->CanGoBack(),
                          tab ? TTabHistory::CanGoForward(*tab) : view->CanGoForward()};
    for (const TItem& item : Items(data, page)) {
        if (item.id == kSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.caption));
        action->setData(item.id);
        action->setEnabled(item.enabled);
    }
    // The view may go while the menu is open (its tab closed by a timer); the command is then
    // dropped.
    QPointer<QWidget> alive(view->Widget());
    // shown_ points at a menu on the stack, so it is cleared as soon as exec returns, before the
    // menu is destroyed.
    shown_ = &menu;
    QAction* chosen = menu.exec(QPoint(data.globalX, data.globalY));
    shown_ = nullptr;
    // A dismissed menu returns no action and runs nothing.
    if (chosen && alive) Run(view, data, chosen->data().toInt());
}

void TPageMenu::Run(TEngineView* view, const TContextMenuData& data, int command) {
    // Ids not handled here, kSeparator among them, do nothing.
    switch (command) {
        case kOpenLinkInNewTab:
            window_.OpenInBackgroundTab(data.linkUrl);
            break;
        case kCopyLinkUrl:
            QApplication::clipboard()->setText(QString::fromStdString(data.linkUrl));
            break;
        case kOpenImageInNewTab:
            window_.OpenInNewTab(data.imageUrl, 0);
            break;
        case kCopyImageUrl:
            QApplication::clipboard()->setText(QString::fromStdString(data.imageUrl));
            break;
        case kSaveImage:
            view->SaveTarget(TSaveTarget::Image);
            break;
        case kSaveLink:
            view->SaveTarget(TSaveTarget::Link);
            break;
        case kCut:
            view->EditCommand(TEditCommand::Cut);
            break;
        case kCopy:
            view->EditCommand(TEditCommand::Copy);
            break;
        case kPaste:
            view->EditCommand(TEditCommand::Paste);
            break;
        case kSelectAll:
            view->EditCommand(TEditCommand::SelectAll);
            break;
        case kBack:
            // The record is looked up again, since the view may have lost it while the menu was
            // open; then nothing happens.
            if (TBrowserTab* tab = tabs_.RecordOfView(view)) tabHistory_.GoBack(*tab);
            break;
        case kForward:
            if (TBrowserTab* tab = tabs_.RecordOfView(view)) tabHistory_.GoForward(*tab);
            break;
        case kReload:
            view->Reload();
            break;
        case kViewSource:
            // The compatibility engine has no source view; the Chromium engine shows it.
            window_.OpenInNewTab("view-source:" + view->Url(), 0);
            break;
        case kSavePage:
            pageSaver_.SaveHtml();
            break;
        case kInspect:
            window_.ToggleDevTools();
            break;
        default:
            break;
    }
}
