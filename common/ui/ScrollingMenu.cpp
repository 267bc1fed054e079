#include "common/ui/ScrollingMenu.h"

#include <QMenu>
#include <QProxyStyle>

namespace {

class TScrollingMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void MakeScrolling(QMenu* menu) {
    // One style for every such menu; it follows the application's style.
    static auto* style = new TScrollingMenuStyle;
    menu->setStyle(style);
}
