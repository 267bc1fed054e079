#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

class QFrame;
class QWidget;
class TPageBar;
class TPopupSites;

// Pages open windows on their own only where the user allows it. With the filter
// ("过滤弹出窗口") on, the engines open only the windows a click or a key asked for; a window a
// page opens on its own (from a timer, on load) is refused and offered on a bar over the page:
// "打开" once, or "始终允许此网站" for the page's site from then on.
class TPopupBlocker : public QObject {
public:
    struct THooks {
        std::function<bool()> filterOn;
        // The refused window's address in a new tab, in front.
        std::function<void(const std::string& url)> open;
        // The site of the page shown in this sheet may now open windows: its view is told.
        std::function<void(QWidget* sheet)> allowed;
    };

    // sites: the store of allowed sites, once there is one.
    TPopupBlocker(std::function<TPopupSites*()> sites, THooks hooks);

    // Whether a page at this address may open windows on its own.
    bool Allows(const std::string& pageUrl) const;
    // The engine refused a window of the page shown in sheet; popupUrl is what the page named.
    void Blocked(QWidget* sheet, const std::string& pageUrl, const std::string& popupUrl);
    // The page in sheet is left for another: its bar goes with it.
    void Navigating(QWidget* sheet);
    // The bar as shown now, or nullptr.
    QFrame* Bar() const;

private:
    void Close();

    std::function<TPopupSites*()> sites_;
    THooks hooks_;
    QPointer<TPageBar> bar_;
    std::string site_;
    std::string popup_;
};
