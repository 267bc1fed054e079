#pragma once

#include <xcb/xcb.h>

#include <Qt>
#include <cstdint>
#include <vector>

// Keys as the X server names them, for grabs: a grab by key code and modifier mask catches
// the key whatever window has the focus, a page's window of another process included.
namespace X11Keys {

// The lock keys do not change a combination: it is grabbed with each of them on or off.
constexpr uint16_t kLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                               XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The modifiers that tell combinations apart: Shift, Ctrl, Alt.
constexpr uint16_t kRelevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// The X key symbol of a Qt key, 0 for a key without one here.
xcb_keysym_t KeySym(int qtKey);
// Shift, Ctrl and Alt as X modifier bits.
uint16_t ModifierMask(Qt::KeyboardModifiers modifiers);
// The key codes that type the symbol on the keyboard's current layout.
std::vector<xcb_keycode_t> KeyCodes(xcb_connection_t* connection, xcb_keysym_t symbol);

}  // namespace X11Keys
