// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The write: program memory, ID words and configuration word, data EEPROM,
// with read-back verification and correction. A configuration word that
// protects the data EEPROM goes in after the EEPROM instead.

#include <string>

#include "device/kalibrointi.h"
#include "link/linkki.h"
#include "piirit/piirit.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

enum class KirjoituksenTulos {
  Valmis,       // the final "Valmis" message was shown
  Keskeytetty,  // aborted by the user; no message
  Epäonnistui,  // its failure has been told (Virheilmoitus)
};

// The start of every write: the images' ends as the write takes them (the
// program memory ends where the file ends), the flags cleared, the progress
// bar set for a write with its count of corrections hidden.
void AloitaKirjoitus(OhjelmoijaTila& tila, Ikkuna& ikkuna);

// Writes the images into the controller, a chip of the first model of the
// selected controller option. The caller has opened the port, locked the
// window and shown the progress window, and closes it afterwards.
KirjoituksenTulos Ohjelmoi(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna);
// The same for a chip of model `malli`, by its family's write
// (kirjoitus_perhe.h), which takes `kalibrointi` on a chip with a factory
// calibration.
KirjoituksenTulos Ohjelmoi(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, Malli malli,
                           const KalibroinninValinnat& kalibrointi = {});

}  // namespace sirutin
