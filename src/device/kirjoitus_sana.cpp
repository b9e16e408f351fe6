// The word-at-a-time write of a bulk-erased chip: the 16F627A/628A/648A
// (Begin Programming Only 0x08, DS41196G §2.4.4) and the 12F629/675 and
// 16F630/676 (0x08, DS41191D §2.3.1.7), both self-timed and neither erasing
// program memory.

#include "device/perhe.h"
#include "device/sirun_luku.h"

namespace sirutin {

namespace {

void Ohjelmoi(PerheLinkki& p, uint32_t aika) {
  p.Komento(komento::kAloitaOhjelmointi);
  p.Odota(aika);
}

}  // namespace

bool KirjoitaSanoittain(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel) {
  const Piiri& piiri = p.piiri();
  for (int a = 0; a <= k.ohjelmaLoppu; ++a) {
    if (auto sana = k.Ohjelma(a)) {
      p.Lataa(komento::kLataaOhjelma, *sana);
      Ohjelmoi(p, piiri.maksimi.ohjelma);
    }
    p.Seuraava();
    if (!askel()) return false;
  }

  // Load Configuration loads ID word 0 (DS41196G Fig. 3-4).
  p.Lataa(komento::kLataaKonfig, k.Tunnus(0).value_or(0x3FFF));
  if (k.Tunnus(0)) Ohjelmoi(p, piiri.maksimi.ohjelma);
  for (int j = 1; j < 4; ++j) {
    p.Seuraava();
    if (auto tunnus = k.Tunnus(j)) {
      p.Lataa(komento::kLataaOhjelma, *tunnus);
      Ohjelmoi(p, piiri.maksimi.ohjelma);
    }
  }
  if (!askel()) return false;

  if (k.dataLoppu < 0) return true;
  if (!AloitaOhjelmointitila(p.linkki())) return false;
  for (int h = 0; h <= k.dataLoppu; ++h) {
    if (auto tavu = k.Data(h)) {
      p.Lataa(komento::kLataaData, *tavu);
      Ohjelmoi(p, piiri.maksimi.data);
    }
    p.Seuraava();
    if (!askel()) return false;
  }
  return true;
}

}  // namespace sirutin
