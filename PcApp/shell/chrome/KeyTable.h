#pragma once

#include <Qt>
#include <utility>
#include <vector>

// What a key does in the browser: the table of keyboard commands, as plain logic. The hook that
// watches every window of the program asks it about each key press and release.
namespace KeyTable {

enum class TCommand {
    None,
    History,
    ZoomIn,
    ZoomOut,
    ZoomRestore,
    NextTab,
    PreviousTab,
    ClearData,
    ToggleFavoritesBar,
    AddFavorite,
    Find,
    CloseTab,
    ManageFavorites,
    NewWindow,
    Reload,
    NewTab,
    ReopenTab,
    Stop,
    FindNext,
    FindPrevious,
    DevTools,
    SelectTab,  // Ctrl+1 … Ctrl+9; the digit is TAction::tab
    Back,
    Forward,
    HomeInNewTab,
    FocusAddress,
    Translator,
    BrowserMenu,
};

struct TKey {
    bool press = true;  // false: the key was released
    int key = 0;        // Qt::Key
    Qt::KeyboardModifiers modifiers;
    // The focus is in one of the browser's own text fields (address, search, find).
    bool inTextField = false;
    // The key pressed last before this event (0 after a mouse click): Alt released right after
    // its own press was pressed alone.
    int lastPressed = 0;
};

struct TAction {
    TCommand command = TCommand::None;
    int tab = 0;
    // The key is the browser's: the page and the focused field do not get it. A key whose
    // command acts on the release also keeps its press from the page.
    bool consume = false;
};

TAction Lookup(const TKey& key);

// The combinations whose press is the browser's (Lookup consumes it), as key and modifiers:
// they are kept from a page of another process by a grab, so that they work while it has the
// keyboard.
std::vector<std::pair<int, Qt::KeyboardModifiers>> BrowserChords();

// Ctrl+Tab and Ctrl+Shift+Tab: the page after / before the active one among the tab pages
// 1 … pageCount − 2 (page 0 parks engines, the last one is the spare page), wrapping round.
int TabAfter(int activePage, int pageCount, bool backwards);
// Ctrl+digit: the page the digit selects, or 0 when there is no such tab.
int TabOfDigit(int digit, int pageCount);

}  // namespace KeyTable
