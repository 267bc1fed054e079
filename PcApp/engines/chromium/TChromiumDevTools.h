#pragma once

#include <QPointer>
#include <QWidget>

class TChromium;
class TChromiumEngine;
class TForeignView;

// The developer tools of a Chromium page, docked below it: Chromium's own DevTools window,
// opened over the protocol and embedded here like the page's. Closing them is deleting this.
class TChromiumDevTools : public QWidget {
public:
    TChromiumDevTools(TChromiumEngine& engine, TChromium& inspected, QWidget* parent);
    ~TChromiumDevTools() override;

private:
    TChromiumEngine& engine_;
    TForeignView* view_;
    std::string targetId_;
};
