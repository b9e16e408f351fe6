// SPDX-License-Identifier: GPL-3.0-or-later
// The word-at-a-time write of a bulk-erased chip: the 16F627A/628A/648A
// (Begin Programming Only 0x08, DS41196G §2.4.4) and the 12F629/675 and
// 16F630/676 (0x08, DS41191D §2.3.1.7), both self-timed and neither erasing
// program memory.

#include "device/perhe.h"
#include "device/sirun_luku.h"

namespace sirutin {

bool KirjoitaSanoittain(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel) {
  const Piiri& piiri = p.piiri();
  for (int a = 0; a <= k.ohjelmaLoppu; ++a) {
    if (auto sana = k.Ohjelma(a)) {
      p.Lataa(komento::kLataaOhjelma, *sana);
      p.Ohjelmoi(komento::kAloitaOhjelmointi, piiri.maksimi.ohjelma);
    }
    p.Seuraava();
    if (!askel()) return false;
  }

  // Load Configuration loads ID word 0 (DS41196G Fig. 3-4).
  p.Lataa(komento::kLataaKonfig, k.Tunnus(0).value_or(0x3FFF));
  if (k.Tunnus(0)) p.Ohjelmoi(komento::kAloitaOhjelmointi, piiri.maksimi.ohjelma);
  for (int j = 1; j < 4; ++j) {
    p.Seuraava();
    if (auto tunnus = k.Tunnus(j)) {
      p.Lataa(komento::kLataaOhjelma, *tunnus);
      p.Ohjelmoi(komento::kAloitaOhjelmointi, piiri.maksimi.ohjelma);
    }
  }
  if (!askel()) return false;

  return KirjoitaDatatavut(p, k, askel, komento::kAloitaOhjelmointi, piiri.maksimi.data);
}

}  // namespace sirutin
