// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a full write and a full read of a chip cost in line operations and
// waits, so that a port's measured speed can be turned into the time they
// would take there (through a USB adapter each line operation is a USB
// transfer of about a millisecond).

#include "piirit/malli.h"

namespace sirutin {

struct Työmäärä {
  long linjaoperaatiot = 0;
  double odotusMs = 0;  // the waits, each counted at its mean length on a millisecond tick
};

// The write command with every program word, ID word, the configuration word
// and every EEPROM byte of `malli` set and verification on; the burn delay of
// the model's controller option.
Työmäärä KirjoituksenTyömäärä(Malli malli);
// The read command with the model's controller option.
Työmäärä LuvunTyömäärä(Malli malli);

// Seconds, at `operaatioSekunteina` seconds a line operation.
double Kesto(const Työmäärä& työ, double operaatioSekunteina);

}  // namespace sirutin
