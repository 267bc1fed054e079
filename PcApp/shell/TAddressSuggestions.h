#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QWidget;
struct THistoryInfo;

// The history suggestions under the address field: filled as the text changes, walked with
// Up and Down, chosen with a click, and hidden by any left press elsewhere in the program.
class TAddressSuggestions : public QObject {
public:
    explicit TAddressSuggestions(QWidget* window);
    ~TAddressSuggestions() override;

    QListWidget* List() const { return list_; }
    // Shows the entries under the anchor (the address field's frame), also when there are
    // none; an address shows with its page's title as its tool tip.
    void Show(const std::vector<THistoryInfo>& entries, QWidget* anchor);
    void Hide();
    bool IsVisible() const;
    // Moves the selection up or down, round at the ends; the selected address, or "" when
    // the list is hidden or empty.
    std::string Step(bool down);

    std::function<void(const std::string& address)> OnChosen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QListWidget* list_;
};
