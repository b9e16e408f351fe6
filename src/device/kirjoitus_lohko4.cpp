// The 16F818/819 and 16F87/88 write of a chip-erased chip (DS39603C §2.4,
// DS39607C §3.4, Algorithm 2): 4-word groups with Begin Programming Only
// ended by End Programming, the ID words as one group, the configuration
// word, the EEPROM a byte at a time. Never the per-word 0x08: on these chips
// it starts a 32-word row erase.

#include "device/perhe.h"
#include "device/sirun_luku.h"

namespace sirutin {

namespace {

constexpr int kSalpoja = 4;  // write latches, PC<1:0>

void Ohjelmoi(PerheLinkki& p, uint32_t aika) {
  p.Komento(perhekomento::kVainOhjelmointi);
  p.Lopeta(aika);
}

}  // namespace

bool KirjoitaLohko4(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel) {
  const Piiri& piiri = p.piiri();
  // Externally timed: 1 ms at VDD >= 4.5 V, 2 ms below; the longer is waited.
  const uint32_t ohjelmaAika = piiri.maksimi.ohjelma;
  const uint32_t dataAika = piiri.maksimi.data;
  // The first load after the entry points the chip's write pointer at program
  // memory before any Begin (DS39603C §2.4.2.6): every group starts with one.
  for (int alku = 0; alku <= k.ohjelmaLoppu; alku += kSalpoja) {
    bool asetettu = false;
    for (int i = 0; i < kSalpoja; ++i) asetettu = asetettu || k.Ohjelma(alku + i).has_value();
    if (!asetettu) {
      p.Seuraava(kSalpoja);
      if (!askel()) return false;
      continue;
    }
    for (int i = 0; i < kSalpoja; ++i) {
      p.Lataa(komento::kLataaOhjelma, k.Ohjelma(alku + i).value_or(0x3FFF));
      if (i < kSalpoja - 1) p.Seuraava();
    }
    Ohjelmoi(p, ohjelmaAika);
    p.Seuraava();
    if (!askel()) return false;
  }

  // Load Configuration's word is discarded on these chips (DS39603C
  // §2.4.2.1): every ID word goes with Load Data.
  p.Lataa(komento::kLataaKonfig, 0x3FFF);
  bool tunnuksia = false;
  for (int j = 0; j < 4; ++j) {
    if (j > 0) p.Seuraava();
    p.Lataa(komento::kLataaOhjelma, k.Tunnus(j).value_or(0x3FFF));
    tunnuksia = tunnuksia || k.Tunnus(j).has_value();
  }
  if (tunnuksia) Ohjelmoi(p, ohjelmaAika);
  if (!askel()) return false;

  if (k.dataLoppu < 0) return true;
  if (!AloitaOhjelmointitila(p.linkki())) return false;
  for (int h = 0; h <= k.dataLoppu; ++h) {
    if (auto tavu = k.Data(h)) {
      p.Lataa(komento::kLataaData, *tavu);
      Ohjelmoi(p, dataAika);
    }
    p.Seuraava();
    if (!askel()) return false;
  }
  return true;
}

}  // namespace sirutin
