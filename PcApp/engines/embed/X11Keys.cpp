/*
 * Translates Qt keys and modifiers into the X server's terms so that a combination can be grabbed
 * by key code and modifier mask. KeySym turns a Qt key into a key symbol, KeyCodes finds every
 * physical key code that types that symbol on the current layout, and ModifierMask gives the
 * Shift, Ctrl and Alt bits to pair with each code.
 */
#include "engines/embed/X11Keys.h"

#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace X11Keys {

xcb_keysym_t KeySym(int qtKey) {
    // Letters map to their lower-case code: Qt's 'Q' (0x51) gives 'q' (0x71).
    if (qtKey >= 'A' && qtKey <= 'Z') return static_cast<xcb_keysym_t>(qtKey - 'A' + 'a');
    if (qtKey >= '0' && qtKey <= '9') return static_cast<xcb_keysym_t>(qtKey);
    // F1 to F12 are consecutive here: Key_F3 gives 0xFFBE + 2 = 0xFFC0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<xcb_keysym_t>(0xFFBE + (qtKey - Qt::Key_F1));
    switch (qtKey) {
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_Plus:
            return 0x2B;
        case Qt::Key_Minus:
            return 0x2D;
        case Qt::Key_Equal:
            return 0x3D;
        case Qt::Key_Underscore:
            return 0x5F;
        case Qt::Key_Tab:
            return 0xFF09;
        case Qt::Key_Backtab:
            return 0xFE20;  // ISO_Left_Tab
        case Qt::Key_Escape:
            return 0xFF1B;
        case Qt::Key_Home:
            return 0xFF50;
        case Qt::Key_Left:
            return 0xFF51;
        case Qt::Key_Up:
            return 0xFF52;
        case Qt::Key_Right:
            return 0xFF53;
        case Qt::Key_Down:
            return 0xFF54;
        case Qt::Key_PageUp:
            return 0xFF55;
        case Qt::Key_PageDown:
            return 0xFF56;
        case Qt::Key_End:
            return 0xFF57;
        case Qt::Key_Insert:
            return 0xFF63;
        case Qt::Key_Delete:
            return 0xFFFF;
        default:
            return 0;
    }
}

uint16_t ModifierMask(Qt::KeyboardModifiers modifiers) {
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    // Alt becomes Mod1; any other modifier, such as Meta, is dropped.
    if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
    return mask;
}

std::vector<xcb_keycode_t> KeyCodes(xcb_connection_t* connection, xcb_keysym_t symbol) {
    std::vector<xcb_keycode_t> codes;
    if (!connection || symbol == 0) return codes;
    // The symbol table is allocated on each call, so a layout change is seen by the next lookup.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols) return codes;
    if (xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, symbol)) {
        // The list ends with XCB_NO_SYMBOL and is freed with free; one symbol may sit on several
        // keys, so all of them are returned.
        for (xcb_keycode_t* code = found; *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
        free(found);
    }
    xcb_key_symbols_free(symbols);
    return codes;
}

}  // namespace X11Keys
