// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The write of every family and the erase of those erased before a write:
// the whole chip erased first (the calibration words of a 629/675 taken
// before and kept), the family's own write, then a read-back of every written
// location through the row's verify masks. The 16F84/87x, whose Begin erases
// the word it writes, verify and correct word by word instead.

#include <string>

#include "device/kalibrointi.h"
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

// Writes the images into a chip of `piiri`'s family. A chip erased first
// (Piiri::poisto) is erased, written by its method and verified in a pass of
// its own; on a chip with a factory calibration every way out after the
// first erase writes it back (kalibrointi.h) before its message. A chip whose
// Begin erases the word it writes is written and verified word by word
// (KirjoitaSanoittain84).
KirjoituksenTulos OhjelmoiPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                                const Piiri& piiri, const KalibroinninValinnat& valinnat = {});

// The write's text when it is done, the same for every family, with the
// count of corrections when there were any. Its failures are codes
// (state/virhe.h).
std::string ValmisTeksti(int korjaukset);

// The write of a chip of Poistotapa::Sanoittain (the 16F84/84A, 16F87x),
// kirjoitus_sana84.cpp: each set word burnt with the row's burn delay and
// read back as it goes, a wrong one corrected by a pass from address 0,
// then the ID words, the configuration word (the file's or the row's base
// with the options) and the EEPROM, which goes before a word that protects it.
KirjoituksenTulos KirjoitaSanoittain84(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                                       const Piiri& piiri);

// Erases the whole chip by its family's procedure, keeping the calibration
// words: they are written back and verified however the erase ended. Where
// the erase may leave the ID words (Piiri::tunnuksetAina) they are written
// erased after it. False when the port failed, OSCCAL is not a RETLW or the
// calibration could not be written back (the message has been shown).
// The 16F84/87x, which have no erase of their own, take TyhjennäSiru with
// the row's erase time, or the longest of any chip when the row is only a
// guess (`omaRivi` false: the chip did not name itself).
bool TyhjennäPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Piiri& piiri,
                   const KalibroinninValinnat& valinnat = {}, bool omaRivi = true);

}  // namespace sirutin
