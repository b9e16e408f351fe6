// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/palkki.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "state/luvut.h"

namespace sirutin {

namespace {
// The increments between the configuration word and the data EEPROM at
// 0x2800, plus the one-word margin the totals have always carried.
constexpr int32_t kDatanVäli = 2050;

// Each statement stands on its own: a sum that leaves the 16-bit range is not
// stored and the member keeps its value, and the next statement still runs.
void TallennaSumma(int16_t& kohde, int32_t a, int32_t b) {
  if (auto summa = Summa16(a, b)) kohde = *summa;
}
}  // namespace

void Palkki(OhjelmoijaTila& tila, Edistymisnäyttö& näyttö, int16_t toiminto) {
  if (toiminto == palkki::kKirjoitus) {
    tila.PalkkiLaskuri = 0;
    TallennaSumma(tila.PalkkiMaksimi, tila.OhjelmaLoppu, 9);
    if (tila.DataMaara > 0) {
      if (auto väli = Summa16(tila.PalkkiMaksimi, kDatanVäli)) {
        TallennaSumma(tila.PalkkiMaksimi, *väli, tila.DataMaara);
      }
    }
    if (tila.PalkkiMaksimi > 0) näyttö.AsetaPalkinMaksimi(tila.PalkkiMaksimi);
    näyttö.AsetaPainike("Keskeytä kirjoitus");
    return;
  }
  if (toiminto == palkki::kLuku) {
    tila.PalkkiLaskuri = 0;
    if (auto väli = Summa16(tila.OhjelmaLoppu, kDatanVäli)) {
      TallennaSumma(tila.PalkkiMaksimi, *väli, tila.DataLoppu);
    }
    if (tila.PalkkiMaksimi > 0) näyttö.AsetaPalkinMaksimi(tila.PalkkiMaksimi);
    näyttö.AsetaPainike("Keskeytä luku");
    return;
  }
  TallennaSumma(tila.PalkkiLaskuri, tila.PalkkiLaskuri, 1);
  näyttö.AsetaPalkinArvo(tila.PalkkiLaskuri);
  if (tila.PalkkiMaksimi == 0) return;  // the division fails: the text stays as it was
  const int32_t tulo = static_cast<int32_t>(tila.PalkkiLaskuri) * 100;
  // nearbyint in the default rounding mode rounds a half to the even neighbour.
  const double prosentti = std::nearbyint(static_cast<double>(tulo) / tila.PalkkiMaksimi);
  näyttö.AsetaProsentti(std::to_string(static_cast<long long>(prosentti)) + "%");
}

}  // namespace sirutin
