#pragma once

#include <QString>
#include <functional>

class TFormMain;

// "保存网页" (the page as an HTML file that reads the same when opened again) and "保存网页为图片"
// (the whole page as a JPEG in the compatibility engine, the visible part in Chromium).
class TPageSaver {
public:
    explicit TPageSaver(TFormMain& main);

    void SaveHtml();
    void SaveImage();

    // Where to save: the path the user chose in a save dialog, empty when cancelled.
    std::function<QString(const QString& title, const QString& name, const QString& filter)>
        AskPath;

private:
    TFormMain& main_;
};
