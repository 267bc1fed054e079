/*
 * Opens or closes a tab's developer tools pane. The tab's QPointer is both the open flag and the
 * owner: deleting the pane nulls it, and the next Toggle makes a new one.
 */
#include "shell/page/TDevToolsPane.h"

#include "shell/TBrowserTab.h"
#include "shell/TTabSheet.h"

namespace TDevToolsPane {

void Close(TBrowserTab& tab) {
    delete tab.DevTools.data();
}

void Toggle(TBrowserTab& tab, TEngineFactory& engines) {
    if (tab.DevTools) {
        Close(tab);
        return;
    }
    TEngineView* shown = tab.Shown();
    if (!shown || !tab.Sheet) return;
    QWidget* pane = engines.CreateDevTools(shown, tab.Sheet);
    if (!pane) return;
    pane->setObjectName(QStringLiteral("DevTools"));
    tab.DevTools = pane;
    tab.Sheet->DockBelow(pane);
}

}  // namespace TDevToolsPane
