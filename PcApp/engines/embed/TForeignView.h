#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QWindow;

// A window of another process (an engine's page) shown in the browser's widget tree: it sits
// in the widget's place, follows its size, hides with it, takes the keyboard when clicked and
// gives it back when the browser's own controls are clicked (TForeignWindows). In its place the
// widget can show a notice instead (a page that crashed or does not answer), with buttons.
class TForeignView : public QWidget {
public:
    explicit TForeignView(QWidget* parent = nullptr);
    ~TForeignView() override;

    // Puts the process's window (not mapped yet) here. Ready is called once it sits in this
    // widget's window, so that the process may map it: it never shows anywhere else.
    void Embed(unsigned long xid, std::function<void()> ready);
    // Drops the window (its process went); a notice or nothing shows instead.
    void Release();
    unsigned long ForeignWindow() const { return xid_; }
    // The process's window sits here and its process was told it may show it.
    bool Placed() const { return xid_ != 0 && placed_; }
    // And its process has shown it: clicks reach the page (asks the X server).
    bool Viewable() const;
    // The widget that holds the process's window (it takes the focus for it), or nullptr.
    QWidget* Container() const { return container_; }
    // The page's widget has the keyboard.
    bool HasKeyboard() const;
    void TakeKeyboard();

    // A notice in place of the page; each button runs its action. An empty title shows the page.
    struct TButton {
        QString caption;
        const char* name;
        std::function<void()> action;
    };
    void ShowNotice(const QString& title, const QString& text, const std::vector<TButton>& buttons);
    void HideNotice();
    bool NoticeShown() const { return noticeShown_; }

    // The page was clicked into: it has the keyboard now.
    std::function<void()> OnClicked;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CheckReady();

    QStackedLayout* stack_;
    QWidget* notice_;
    QLabel* noticeTitle_;
    QLabel* noticeText_;
    QWidget* noticeButtons_;
    QPointer<QWidget> container_;
    QPointer<QWindow> window_;
    unsigned long xid_ = 0;
    bool noticeShown_ = false;
    bool placed_ = false;
    std::function<void()> ready_;
};
