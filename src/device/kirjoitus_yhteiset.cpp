// SPDX-License-Identifier: GPL-3.0-or-later
// The steps the block and word writes of the newer families share.

#include "device/perhe.h"
#include "device/sirun_luku.h"

namespace sirutin {

// Both writers walk a memory from address 0 and advance the chip's counter past unset places too,
// so it stays in step with the loop. Program words go in blocks of `salpoja` latches, burnt by one
// command; data bytes are burnt singly. A false from the step callback ends either write at once.
bool KirjoitaLohkot(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel, int salpoja,
                    uint32_t mikrot) {
  for (int alku = 0; alku <= k.ohjelmaLoppu; alku += salpoja) {
    bool asetettu = false;
    for (int i = 0; i < salpoja; ++i) asetettu = asetettu || k.Ohjelma(alku + i).has_value();
    if (!asetettu) {
      p.Seuraava(salpoja);
      if (!askel()) return false;
      continue;
    }
    for (int i = 0; i < salpoja; ++i) {
      p.Lataa(komento::kLataaOhjelma, k.Ohjelma(alku + i).value_or(0x3FFF));
      // The last latch is not advanced past until the burn is done, so a block moves the counter
      // by exactly `salpoja`, as the skip of an unset block does.
      if (i < salpoja - 1) p.Seuraava();
    }
    p.Ohjelmoi(perhekomento::kVainOhjelmointi, mikrot);
    p.Seuraava();
    if (!askel()) return false;
  }
  return true;
}

bool KirjoitaDatatavut(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel,
                       int16_t aloitus, uint32_t mikrot) {
  if (k.dataLoppu < 0) return true;
  if (!AloitaOhjelmointitila(p.linkki())) return false;
  for (int h = 0; h <= k.dataLoppu; ++h) {
    if (auto tavu = k.Data(h)) {
      p.Lataa(komento::kLataaData, *tavu);
      p.Ohjelmoi(aloitus, mikrot);
    }
    p.Seuraava();
    if (!askel()) return false;
  }
  return true;
}

}  // namespace sirutin
