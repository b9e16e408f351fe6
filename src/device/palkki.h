// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress figures of a write or a read. The count and maximum are 16-bit:
// a sum that overflows is not stored. The percentage is count × 100 (32-bit)
// divided by the maximum in double precision, rounded half to even.

#include <cstdint>

#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

namespace palkki {
constexpr int16_t kKirjoitus = 1;  // prepare for a write
constexpr int16_t kLuku = 2;       // prepare for a read
constexpr int16_t kAskel = 0;      // one step (any other value steps too)
}  // namespace palkki

void Palkki(OhjelmoijaTila& tila, Edistymisnäyttö& näyttö, int16_t toiminto);

}  // namespace sirutin
