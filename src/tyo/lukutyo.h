// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The read of the whole chip into the images, as the window and sirutin-cli
// both run it: the port opened, the chip identified and decided, and the
// chip read by its option's read, or whole by its own sizes when no option
// has its size. What is done with the images afterwards (saved, refused as
// all zeros or protected) stays with each front end.

#include "device/lue.h"
#include "state/ohjelmoija_tila.h"
#include "tyo/sirunvalinta.h"
#include "tyo/tyo.h"

namespace sirutin {

class LuvunOsapuoli : public Työnosapuoli {
 public:
  // Told just before the chip's memories are read into the images.
  virtual void Aloitetaan() {}
};

// Reads the chip of `valinta.malli` into `tila` after a reset of its own:
// a chip of a size no controller option has is read whole by its own sizes
// (every program word, its calibration word included, and every EEPROM
// byte), and the images' ends are set to them; any other by the option's read.
LuvunTulos LueSiru(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, Malli malli);

// Reads the chip through `osapuoli` into `tila`; `valinta` starts as the
// choice known before the chip is asked and ends as the chip read.
Työntulos Lukutyö(OhjelmoijaTila& tila, Sirunvalinta& valinta, LuvunOsapuoli& osapuoli);

}  // namespace sirutin
