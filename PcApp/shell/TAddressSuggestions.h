#pragma once

#include <QObject>
#include <QString>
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
    // Shows the entries under the anchor (the address field's frame), each as its page's title
    // and its address with the typed text marked; nothing shows when none matches.
    void Show(const std::vector<THistoryInfo>& entries, QWidget* anchor, const QString& typed);
    void Hide();
    bool IsVisible() const;
    // Moves the selection up or down, round at the ends; the selected address, or "" when
    // the list is hidden or empty.
    std::string Step(bool down);

    std::function<void(const std::string& address)> OnChosen;

    // The text as rich text with every occurrence of typed (any case) in bold.
    static QString Marked(const QString& text, const QString& typed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QListWidget* list_;
    QString typed_;
};
