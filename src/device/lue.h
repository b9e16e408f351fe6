// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The read: the whole program memory, ID words, configuration word and data
// EEPROM of the selected controller option into the images.

#include <string>

#include "link/linkki.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

enum class LuvunTulos {
  Valmis,       // every location read; window unlocked, beep sounded: save now
  Keskeytetty,  // aborted by the user; window unlocked, nothing more to do
  Epäonnistui,  // the port failed (message shown); window as before or unlocked
};

// Resets the controller, reads it completely with the progress window shown
// (through ikkuna.AloitaToiminto / LopetaToiminto) and sounds the beep. Saving
// the file is the caller's part.
LuvunTulos LueKontrolleri(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna);

// The end of a read whose result is `tulos`: what is still pending goes out,
// and a read that seemed whole has failed when the port failed in its last
// program, whose values never came (they would read as zeros, a missing
// chip). The port's message then names `toiminto`.
LuvunTulos LuvunLoppu(LuvunTulos tulos, Linkki& linkki, Ikkuna& ikkuna,
                      const std::string& toiminto);

}  // namespace sirutin
