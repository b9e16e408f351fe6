// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The erase of the whole chip: program memory, data EEPROM, ID words and the
// configuration word, whether code protection is on or not.

#include <cstdint>

#include "link/linkki.h"
#include "state/viestit.h"

namespace sirutin {

// Commands used only for erasing; the write and the read never send them.
namespace poistokomento {
constexpr int16_t kValmistelu1 = 1;    // Bulk Erase Setup1
constexpr int16_t kValmistelu2 = 7;    // Bulk Erase Setup2
constexpr int16_t kOhjelmamuisti = 9;  // Bulk Erase Program Memory (16F84/84A only)
constexpr int16_t kDatamuisti = 0x0B;  // Bulk Erase Data Memory (16F84/84A only)
}  // namespace poistokomento

// Resets the chip and erases it by the procedure of a code-protected chip,
// the one that reaches every memory on both families: Load Configuration
// 0x3FFF, seven increments to 0x2007, commands 1 and 7, Begin
// Erase/Programming Cycle, a wait of `odotusMs` (the longest erase time of the
// family), commands 1 and 7. The chip is left in programming mode; a reset
// before anything else is written is the safe way on. False when the port
// failed (the message has gone through `viestit`).
bool TyhjennäSiru(Linkki& linkki, Viestit& viestit, int32_t odotusMs);

// The line operations of TyhjennäSiru.
long TyhjennyksenOperaatiot();

}  // namespace sirutin
