// SPDX-License-Identifier: GPL-3.0-or-later
// The 16F818/819 and 16F87/88 write of a chip-erased chip (DS39603C §2.4,
// DS39607C §3.4, Algorithm 2): 4-word groups with Begin Programming Only
// ended by End Programming, the ID words as one group, the configuration
// word, the EEPROM a byte at a time. Never the per-word 0x08: on these chips
// it starts a 32-word row erase.

#include "device/perhe.h"
#include "device/sirun_luku.h"

namespace sirutin {

bool KirjoitaLohko4(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel) {
  const Piiri& piiri = p.piiri();
  // Externally timed: 1 ms at VDD >= 4.5 V, 2 ms below; the longer is waited.
  const uint32_t ohjelmaAika = piiri.maksimi.ohjelma;
  const uint32_t dataAika = piiri.maksimi.data;
  // The first load after the entry points the chip's write pointer at program
  // memory before any Begin (DS39603C §2.4.2.6): every group starts with one.
  if (!KirjoitaLohkot(p, k, askel, piiri.salpoja, ohjelmaAika)) return false;

  // Load Configuration's word is discarded on these chips (DS39603C
  // §2.4.2.1): every ID word goes with Load Data.
  p.Lataa(komento::kLataaKonfig, 0x3FFF);
  bool tunnuksia = false;
  for (int j = 0; j < 4; ++j) {
    if (j > 0) p.Seuraava();
    p.Lataa(komento::kLataaOhjelma, k.Tunnus(j).value_or(0x3FFF));
    tunnuksia = tunnuksia || k.Tunnus(j).has_value();
  }
  if (tunnuksia) p.Ohjelmoi(perhekomento::kVainOhjelmointi, ohjelmaAika);
  if (!askel()) return false;

  return KirjoitaDatatavut(p, k, askel, perhekomento::kVainOhjelmointi, dataAika);
}

}  // namespace sirutin
