#pragma once

#include <string>

class QMenu;
class QWidget;
class TTabsModel;
struct TBrowserTab;

// Pages that read right: a page that declares no character set is read again in the one its
// bytes are in (both engines fall back to one fixed default), and the browser menu's "编码"
// (自动检测, UTF-8, GBK, GB18030, Big5) sets the tab's choice and reads the page again in it. A
// page that declares its character set is read as it declares, unless the user chose one for it.
class TPageEncoding {
public:
    // The menu is the window's.
    TPageEncoding(QWidget& window, TTabsModel& tabs);

    QMenu* Menu() const { return menu_; }
    // The current tab reads its undeclared pages in charset from now on ("" detects it), and
    // its page is read again in it, whatever the page declares.
    void Choose(const std::string& charset);
    // A page of the tab finished loading (once per view and address).
    void PageLoaded(TBrowserTab* record);

private:
    TTabsModel& tabs_;
    QMenu* menu_;
};
