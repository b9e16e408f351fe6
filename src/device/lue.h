#pragma once
// The read: the whole program memory, ID words, configuration word and data
// EEPROM of the selected controller option into the images.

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

}  // namespace sirutin
