#pragma once

#include <QPointer>
#include <string>

#include "shell/TTabSheet.h"

class QMenu;
class TEngineView;
class TFormMain;
struct TBrowserTab;

// Pages that read right: a page that declares no character set is read again in the one its
// bytes are in (both engines fall back to one fixed default), and the browser menu's "编码"
// (自动检测, UTF-8, GBK, GB18030, Big5) sets the tab's choice, reloading the page in it. A page
// that declares its character set is read as it declares.
class TPageEncoding {
public:
    explicit TPageEncoding(TFormMain& main);

    QMenu* Menu() const { return menu_; }
    // The current tab reads its undeclared pages in charset from now on ("" detects it), and
    // its page is loaded again in it.
    void Choose(const std::string& charset);
    // A page of the tab finished loading.
    void PageLoaded(TBrowserTab* record);

private:
    // The tab of the sheet while it still shows this view at this address, else nullptr.
    TBrowserTab* Current(const QPointer<TTabSheet>& sheet, const TEngineView* view,
                         const std::string& url) const;

    TFormMain& main_;
    QMenu* menu_;
};
