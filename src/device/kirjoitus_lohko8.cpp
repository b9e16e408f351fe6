// SPDX-License-Identifier: GPL-3.0-or-later
// The 16F873A/874A/876A/877A write of an erased chip (DS39589B §2.4,
// Algorithm 2): 8-word blocks with Begin Programming Only and End
// Programming, the ID words and the configuration word with the self-timed
// 0x08, the EEPROM a byte at a time.

#include "device/perhe.h"
#include "device/sirun_luku.h"

namespace sirutin {

void KirjoitaTunnukset8(PerheLinkki& p, const std::array<uint16_t, 4>& tunnukset) {
  p.Lataa(komento::kLataaKonfig, tunnukset[0]);
  for (int j = 1; j < 4; ++j) {
    p.Seuraava();
    p.Lataa(komento::kLataaOhjelma, tunnukset[j]);
  }
  p.Komento(komento::kAloitaOhjelmointi);
  p.Odota(p.piiri().maksimi.ohjelma);
}

bool KirjoitaLohko8(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel) {
  const Piiri& piiri = p.piiri();
  // 0x18 is ended by the programmer and has only a minimum (≥ 1 ms at
  // 4.5-5.5 V); the typical self-timed block write of the row, four times
  // that minimum, is waited before End Programming.
  const uint32_t ohjelmaAika = piiri.tyypillinen.ohjelma;
  const uint32_t dataAika = piiri.tyypillinen.data;
  if (!KirjoitaLohkot(p, k, askel, piiri.salpoja, ohjelmaAika)) return false;

  // ID words as one block with 0x08 (Fig. 2-4); the configuration word with
  // 0x08 and the counter exactly on 0x2007 (§2.4.2.7). The latches still
  // hold the ID words then, so the block of 0x2007 rewrites them unchanged.
  std::array<uint16_t, 4> tunnukset{};
  bool tunnuksia = false;
  for (int j = 0; j < 4; ++j) {
    tunnukset[j] = k.Tunnus(j).value_or(0x3FFF);
    tunnuksia = tunnuksia || k.Tunnus(j).has_value();
  }
  if (tunnuksia) KirjoitaTunnukset8(p, tunnukset);
  if (!askel()) return false;

  // A byte at a time with 0x18 and 0x17 on the erased EEPROM; the document
  // gives no EEPROM time, the block's is taken.
  return KirjoitaDatatavut(p, k, askel, perhekomento::kVainOhjelmointi, dataAika);
}

}  // namespace sirutin
