/*
 * Maps one key event and its modifiers to a browser command, and says whether the event is kept
 * from the page. Lookup sorts presses by modifier set (Ctrl with or without Shift, Alt alone, none
 * or Shift alone) and then switches on the key. Releases are handled apart, for Alt alone,
 * Ctrl+digit, Esc, F3 and F12. BrowserChords replays Lookup over a fixed grid of keys and
 * modifiers to list the consumed presses, and TabAfter and TabOfDigit turn tab commands into page
 * indices.
 */
#include "shell/chrome/KeyTable.h"

namespace KeyTable {
namespace {

// Only these four modifiers take part; keypad and other flags are dropped before any comparison.
constexpr Qt::KeyboardModifiers kMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Every command is consumed by default; Act(command, false) lets the page see the key as well.
TAction Act(TCommand command, bool consume = true) {
    TAction action;
    action.command = command;
    action.consume = consume;
    return action;
}

// With Shift, most Ctrl chords give an empty TAction, which is not consumed and passes to the
// page. Only Tab, Backtab, T, the zoom keys and Delete act with Shift held.
TAction CtrlPress(int key, bool shift) {
    switch (key) {
        case Qt::Key_H:
            return shift ? TAction() : Act(TCommand::History);
        case Qt::Key_0:
            return shift ? TAction() : Act(TCommand::ZoomRestore);
        case Qt::Key_Tab:
            return Act(shift ? TCommand::PreviousTab : TCommand::NextTab);
        case Qt::Key_Backtab:
            return Act(TCommand::PreviousTab);
        case Qt::Key_Delete:
            return shift ? Act(TCommand::ClearData) : TAction();
        case Qt::Key_B:
            return shift ? TAction() : Act(TCommand::ToggleFavoritesBar);
        case Qt::Key_D:
            return shift ? TAction() : Act(TCommand::AddFavorite);
        case Qt::Key_F:
            return shift ? TAction() : Act(TCommand::Find);
        case Qt::Key_W:
        case Qt::Key_F4:
            return shift ? TAction() : Act(TCommand::CloseTab);
        case Qt::Key_M:
            return shift ? TAction() : Act(TCommand::ManageFavorites);
        case Qt::Key_N:
            return shift ? TAction() : Act(TCommand::NewWindow);
        case Qt::Key_R:
            return shift ? TAction() : Act(TCommand::Reload);
        case Qt::Key_T:
            return Act(shift ? TCommand::ReopenTab : TCommand::NewTab);
        case Qt::Key_L:
            return shift ? TAction() : Act(TCommand::FocusAddress);
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return Act(TCommand::ZoomIn);
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return Act(TCommand::ZoomOut);
        default:
            // The digits act on the release; their press is the browser's all the same.
            if (!shift && key >= Qt::Key_1 && key <= Qt::Key_9) return Act(TCommand::None);
            return TAction();
    }
}

}  // namespace

TAction Lookup(const TKey& key) {
    // Masking first means, e.g., Ctrl+5 on the keypad is matched like Ctrl+5 on the main row.
    const Qt::KeyboardModifiers mods = key.modifiers & kMask;
    const bool shift = mods & Qt::ShiftModifier;
    // Ctrl alone or with Shift; Ctrl with Alt is AltGr on many layouts and types characters.
    const bool ctrl =
        (mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier));
    // alt needs Alt exactly, with no Shift. plain allows Shift and nothing else, so Shift+F5,
    // Shift+Delete and Shift+F3 reach the plain switch with shift set.
    const bool alt = mods == Qt::AltModifier;
    const bool plain = !(mods & ~Qt::ShiftModifier);

    if (key.press) {
        if (ctrl) return CtrlPress(key.key, shift);
        if (alt) {
            switch (key.key) {
                case Qt::Key_Left:
                    return Act(TCommand::Back);
                case Qt::Key_Right:
                    return Act(TCommand::Forward);
                case Qt::Key_Home:
                    return Act(TCommand::HomeInNewTab);
                case Qt::Key_D:
                    return Act(TCommand::FocusAddress);
                case Qt::Key_T:
                    return Act(TCommand::Translator);
                default:
                    return TAction();
            }
        }
        if (plain) {
            switch (key.key) {
                case Qt::Key_F5:
                    return shift ? TAction() : Act(TCommand::Reload);
                // Shift+Delete in a text field deletes (cuts) there.
                case Qt::Key_Delete:
                    // Plain Delete is always left to the page and the focused field.
                    return shift && !key.inTextField ? Act(TCommand::ClearData) : TAction();
                case Qt::Key_F10:
                    return shift ? TAction() : Act(TCommand::BrowserMenu);
                case Qt::Key_F3:
                case Qt::Key_F12:
                    return Act(TCommand::None);  // acted on at the release
                default:
                    return TAction();
            }
        }
        return TAction();
    }

    // Releases. Alt pressed and released alone opens the menu, as a menu bar would.
    if (key.key == Qt::Key_Alt && !(mods & ~Qt::AltModifier))
        return key.lastPressed == Qt::Key_Alt ? Act(TCommand::BrowserMenu) : TAction();
    if (ctrl && !shift && key.key >= Qt::Key_1 && key.key <= Qt::Key_9) {
        TAction action = Act(TCommand::SelectTab);
        // Qt's digit key codes are consecutive, so Key_5 minus Key_0 gives tab 5; whether such a
        // tab exists is TabOfDigit's question.
        action.tab = key.key - Qt::Key_0;
        return action;
    }
    // Past this point only unmodified or Shift-only releases act; Ctrl+Shift+digit releases fall
    // out here.
    if (!plain) return TAction();
    switch (key.key) {
        // Esc is also the page's (closing its own pop-ups, leaving full screen).
        case Qt::Key_Escape:
            return shift ? TAction() : Act(TCommand::Stop, false);
        case Qt::Key_F3:
            return Act(shift ? TCommand::FindPrevious : TCommand::FindNext);
        case Qt::Key_F12:
            return shift ? TAction() : Act(TCommand::DevTools);
        default:
            return TAction();
    }
}

// Lookup is called for presses with the other TKey fields at their defaults, so not in a text
// field and with Shift+Delete counted as consumed. Presses consumed without a command, such as
// Ctrl+digits, F3 and F12, are listed too.
std::vector<std::pair<int, Qt::KeyboardModifiers>> BrowserChords() {
    std::vector<int> keys = {Qt::Key_Tab,   Qt::Key_Backtab,    Qt::Key_Delete, Qt::Key_Left,
                             Qt::Key_Right, Qt::Key_Home,       Qt::Key_Plus,   Qt::Key_Equal,
                             Qt::Key_Minus, Qt::Key_Underscore, Qt::Key_Escape};
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) keys.push_back(key);
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key) keys.push_back(key);
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key) keys.push_back(key);
    // Alt is tried only alone, and Ctrl with Alt not at all, because Lookup gives neither a
    // command.
    const Qt::KeyboardModifiers sets[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier};
    std::vector<std::pair<int, Qt::KeyboardModifiers>> chords;
    for (int key : keys) {
        for (Qt::KeyboardModifiers modifiers : sets) {
            TKey press;
            press.key = key;
            press.modifiers = modifiers;
            if (Lookup(press).consume) chords.emplace_back(key, modifiers);
        }
    }
    return chords;
}

// Tab pages are 1 … pageCount − 2; with none (pageCount < 3) the active page is kept. E.g.
// pageCount 6 gives tabs 1–4: forward from 4 wraps to 1, backward from 1 wraps to 4.
int TabAfter(int activePage, int pageCount, bool backwards) {
    const int last = pageCount - 2;
    if (last < 1) return activePage;
    if (backwards) return activePage - 1 < 1 ? last : activePage - 1;
    return activePage + 1 > last ? 1 : activePage + 1;
}

// E.g. pageCount 6: digits 1–4 select their own page, and 5–9 give 0, no tab.
int TabOfDigit(int digit, int pageCount) {
    return digit >= 1 && digit < pageCount - 1 ? digit : 0;
}

}  // namespace KeyTable
