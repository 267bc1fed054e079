#pragma once

#include <QAbstractNativeEventFilter>
#include <set>

// Keys reach a page of this process only while the browser has given it the focus. The
// page's window sits inside the browser's window, and X hands keys to the window under the
// pointer when the focus is on one of its ancestors: a page that selected keys all the time
// would take what the user types into the browser's address field while the mouse rests on
// the page. Without the selection, those keys go on to the browser's window.
class TChildKeyboard : private QAbstractNativeEventFilter {
public:
    TChildKeyboard();
    ~TChildKeyboard() override;

    // A window of a page: it takes keys from its first focus on.
    void Add(unsigned long window);
    void Remove(unsigned long window);

private:
    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;
    void SelectKeys(unsigned long window, bool select);

    std::set<unsigned long> windows_;
};
