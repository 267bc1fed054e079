#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class TWindowCommands;
class TTabsModel;

// "打印" in both engines through the print dialog; "打印预览" and "页面设置" in the compatibility
// engine (a Chromium tab is told to switch). The printer is kept, so that the page setup holds
// for the next print.
class TPagePrinter {
public:
    TPagePrinter(TWindowCommands& window, TTabsModel& tabs);
    ~TPagePrinter();

    void Print();
    void PrintPreview();
    void PageSetup();
    bool Printing() const { return printing_; }

    // The print dialog: true when the user chose to print onto the printer as set up there.
    std::function<bool(QPrinter& printer)> AskPrinter;

private:
    void ShowPreview(const std::vector<QImage>& pages);
    // The current tab's view when it is of the compatibility engine; else the user is told.
    class TEngineView* IeView();

    TWindowCommands& window_;
    TTabsModel& tabs_;
    std::unique_ptr<QPrinter> printer_;
    bool printing_ = false;  // Chromium prints on its own time; one print at a time
};
