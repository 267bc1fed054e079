#pragma once

#include <QKeySequence>
#include <cstdint>

// The boss key as stored (cfg_key 6): a virtual-key code in the low byte, 0x2000 Shift,
// 0x4000 Ctrl, 0x8000 Alt; 0 is none. Letters, digits, F1-F12 and a few named keys map.
namespace BossKeyCodec {

QKeySequence ToSequence(uint16_t stored);
// 0 for an empty sequence or a key that has no virtual-key code here.
uint16_t FromSequence(const QKeySequence& sequence);

}  // namespace BossKeyCodec
