/*
 * Converts the stored boss key, a one-byte key code plus three modifier bits, to and from a
 * QKeySequence. Both directions go through the same three rules: digits and capital letters keep
 * their code, one range of twelve codes maps in order onto F1 to F12, and the remaining keys are
 * looked up in one shared table.
 */
#include "store/ui/BossKeyCodec.h"

namespace BossKeyCodec {

namespace {

constexpr uint16_t kShift = 0x2000;
constexpr uint16_t kCtrl = 0x4000;
constexpr uint16_t kAlt = 0x8000;

struct TNamedKey {
    int qt;
    uint8_t vk;
};
constexpr TNamedKey kNamed[] = {
    {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},  {Qt::Key_Left, 0x25},   {Qt::Key_Up, 0x26},       {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},  {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
};

int QtKey(uint8_t vk) {
    // Qt's codes for digits and capital letters equal their character codes, so these pass through
    // unchanged.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    // The twelve codes map in order, e.g. 0x72 is Qt::Key_F1 + 2, that is F3.
    if (vk >= 0x70 && vk <= 0x7B) return Qt::Key_F1 + (vk - 0x70);
    for (const TNamedKey& named : kNamed)
        if (named.vk == vk) return named.qt;
    return 0;
}

uint8_t VirtualKey(int qt) {
    if ((qt >= '0' && qt <= '9') || (qt >= 'A' && qt <= 'Z')) return static_cast<uint8_t>(qt);
    if (qt >= Qt::Key_F1 && qt <= Qt::Key_F12)
        return static_cast<uint8_t>(0x70 + (qt - Qt::Key_F1));
    for (const TNamedKey& named : kNamed)
        if (named.qt == qt) return named.vk;
    return 0;
}

}  // namespace

QKeySequence ToSequence(uint16_t stored) {
    // Only the low byte selects the key; e.g. 0x4041 has key 'A' and the Ctrl bit, giving Ctrl+A.
    const int key = QtKey(static_cast<uint8_t>(stored & 0xFF));
    // A key this mapping does not know gives an empty sequence, even when modifier bits are set.
    if (key == 0) return {};
    int modifiers = 0;
    if (stored & kShift) modifiers |= Qt::SHIFT;
    if (stored & kCtrl) modifiers |= Qt::CTRL;
    if (stored & kAlt) modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

uint16_t FromSequence(const QKeySequence& sequence) {
    if (sequence.isEmpty()) return 0;
    // Only the first key of the sequence is kept; any further keys are dropped.
    const int combined = sequence[0];
    const uint8_t vk = VirtualKey(combined & ~Qt::KeyboardModifierMask);
    if (vk == 0) return 0;
    uint16_t stored = vk;
    // Only Shift, Ctrl and Alt are carried over; any other modifier in the combination is lost.
    if (combined & Qt::SHIFT) stored |= kShift;
    if (combined & Qt::CTRL) stored |= kCtrl;
    if (combined & Qt::ALT) stored |= kAlt;
    return stored;
}

}  // namespace BossKeyCodec
