#pragma once
// The write and the erase of the newer chip families: the whole chip erased
// first (the calibration words of a 629/675 read before and written back),
// the family's own write, then a read-back of every written location through
// the row's verify masks.

#include "device/ohjelmoi.h"
#include "link/linkki.h"
#include "piirit/piirit.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

// The rounds a verified write with correction on runs at most. A written cell
// of these chips cannot be written again without an erase, so a correction
// is the whole job again, erase included; after the last round the first
// wrong location is reported as without correction.
inline constexpr int kPerheenKierrokset = 3;

// Writes the images into a chip of `piiri`'s family (not Sana84).
KirjoituksenTulos OhjelmoiPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                                const Piiri& piiri);

// Erases the whole chip by its family's procedure, keeping the calibration
// words; where the erase may leave the ID words (Piiri::tunnuksetAina) they
// are written erased after it. False when the port failed or OSCCAL is not a RETLW (the message
// has been shown).
bool TyhjennäPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Piiri& piiri);

}  // namespace sirutin
