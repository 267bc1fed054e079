#pragma once

#include <QColor>

class QFrame;
class TWindowCommands;
class TBrowserServices;

// "换肤": the panel of ten skin colours under the skin button; the choice colours the window at
// once and is kept as cfg_key 1 for the next start.
class TSkins {
public:
    static constexpr int kCount = 10;
    // The colour of skin i (the first one for an index out of range).
    static QColor Color(int index);

    TSkins(TWindowCommands& window, TBrowserServices& services);

    QFrame* Panel() const { return panel_; }
    void TogglePanel();
    // A square clicked: the panel hides, the skin applies and is stored.
    void Choose(int index);
    // ApplySkin: colours the window; the stored choice at start.
    void Apply(int index);

private:
    TWindowCommands& window_;
    TBrowserServices& services_;
    QFrame* panel_;
};
