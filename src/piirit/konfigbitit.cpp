// SPDX-License-Identifier: GPL-3.0-or-later
#include "piirit/konfigbitit.h"

#include <algorithm>
#include <array>

namespace sirutin {

namespace {

bool Bitti(uint16_t sana, int bitti) { return ((sana >> bitti) & 1) != 0; }

// FOSC1:0 are bits 1-0 on every chip; FOSC2 sits at bit 4 on the 628A,
// 818/819 and 87/88 and at bit 2 on the 629/675 family (-1: the 16F84/87x
// have FOSC1:0 only). The watchdog enable is bit 2, except bit 3 on the
// 629/675 family.
struct Asettelu {
  int fosc2Bitti;
  int vahtikoiraBitti;
};

constexpr Asettelu AsetteluOf(KonfigBitit bitit) {
  switch (bitit) {
    case KonfigBitit::K628A:
    case KonfigBitit::K818:
      return {4, 2};
    case KonfigBitit::K675:
      return {2, 3};
    case KonfigBitit::K84:
    case KonfigBitit::K87x:
    case KonfigBitit::K87xA:
      break;
  }
  return {-1, 2};
}

}  // namespace

std::string OskillaattorinNimi(const Piiri& piiri, uint16_t sana) {
  const int fosc10 = sana & 3;
  const int fosc2Bitti = AsetteluOf(piiri.bitit).fosc2Bitti;
  if (fosc2Bitti < 0) {
    constexpr std::array<const char*, 4> kNimet{"LP", "XT", "HS", "RC"};
    return kNimet[fosc10];
  }
  // FOSC2:0, the same code on every chip that has FOSC2 (the CLKOUT variants
  // give the oscillator's clock out on a pin instead of an I/O).
  constexpr std::array<const char*, 8> kNimet{"LP",       "XT", "HS",
                                              "EC",       "sisäinen",
                                              "sisäinen + CLKOUT", "RC",
                                              "RC + CLKOUT"};
  return kNimet[(Bitti(sana, fosc2Bitti) ? 4 : 0) | fosc10];
}

bool VahtikoiraPäällä(const Piiri& piiri, uint16_t sana) {
  return Bitti(sana, AsetteluOf(piiri.bitit).vahtikoiraBitti);
}

std::vector<std::string> KonfiguraationMerkitys(const Piiri& piiri, uint16_t sana) {
  std::vector<std::string> rivit{
      "oskillaattori: " + OskillaattorinNimi(piiri, sana),
      std::string("watchdog: ") + (VahtikoiraPäällä(piiri, sana) ? "kyllä" : "ei")};
  // MCLRE 0 makes the pin an input: the chip then starts its code on power
  // alone, which matters to whoever programs it next.
  if (piiri.mclreBitti >= 0) {
    rivit.push_back(std::string("mclr: ") +
                    (Bitti(sana, piiri.mclreBitti) ? "nollaus" : "tulonasta"));
  }
  return rivit;
}

std::vector<std::string> PerheetSamoinBitein() {
  const Asettelu malli = AsetteluOf(kPiirit.front().bitit);
  std::vector<std::string> perheet;
  for (const Piiri& p : kPiirit) {
    const Asettelu a = AsetteluOf(p.bitit);
    if (a.fosc2Bitti != malli.fosc2Bitti || a.vahtikoiraBitti != malli.vahtikoiraBitti) continue;
    if (std::find(perheet.begin(), perheet.end(), p.perhe) == perheet.end()) {
      perheet.emplace_back(p.perhe);
    }
  }
  return perheet;
}

}  // namespace sirutin
