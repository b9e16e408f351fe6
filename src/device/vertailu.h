// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's image against what was read from the chip, and a chip read against
// the erased chip. Addresses are the image's address map: program words
// 0x0000-0x1FFF, ID words 0x2000-0x2003, the configuration word 0x2007 (and
// the 87/88's second at 0x2008), EEPROM byte n at 0x2100 + n.

#include <vector>

#include "state/ohjelmoija_tila.h"

namespace sirutin {

struct Ero {
  int osoite;
  int odotettu;  // the file's value, or the erased value
  int luettu;    // what the chip returned
  bool tavu;     // an EEPROM byte: both values are its low 8 bits

  bool operator==(const Ero&) const = default;
};

// Every location that `tiedosto` sets and `siru` has read, where they differ:
// program, ID and configuration words in all 16 bits (as the write's
// verification compares them), EEPROM bytes in their low 8 bits. In address
// order.
std::vector<Ero> Erot(const OhjelmoijaTila& tiedosto, const OhjelmoijaTila& siru);

// Every location read into `siru` that does not hold its erased value: 0x3FFF
// for program, ID and configuration words, 0xFF for EEPROM bytes (low 8
// bits). The device ID (entry 6) is not memory and is passed over.
std::vector<Ero> EiTyhjät(const OhjelmoijaTila& siru);

}  // namespace sirutin
