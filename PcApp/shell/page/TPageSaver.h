#pragma once

#include <QString>
#include <functional>

class TWindowCommands;
class TTabsModel;

// "保存网页" (the page as an HTML file that reads the same when opened again) and "保存网页为图片"
// (the whole page as a JPEG in the compatibility engine, the visible part in Chromium).
class TPageSaver {
public:
    // The files are offered in the download folder first.
    TPageSaver(TWindowCommands& window, TTabsModel& tabs, const std::string& downloadFolder);

    void SaveHtml();
    void SaveImage();

    // Where to save: the path the user chose in a save dialog, empty when cancelled.
    std::function<QString(const QString& title, const QString& name, const QString& filter)>
        AskPath;

private:
    TWindowCommands& window_;
    TTabsModel& tabs_;
};
