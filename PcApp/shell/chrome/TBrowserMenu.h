#pragma once

class QMenu;
class TFormMain;

// The browser menu behind the menu button (≡).
class TBrowserMenu {
public:
    explicit TBrowserMenu(TFormMain& main);
    QMenu* Menu() const { return menu_; }

private:
    QMenu* menu_;
};
