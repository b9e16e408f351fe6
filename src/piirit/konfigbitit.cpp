// SPDX-License-Identifier: GPL-3.0-or-later
#include "piirit/konfigbitit.h"

#include <algorithm>
#include <array>

namespace sirutin {

namespace {

bool Bitti(uint16_t sana, int bitti) { return ((sana >> bitti) & 1) != 0; }

}  // namespace

std::string OskillaattorinNimi(const Piiri& piiri, uint16_t sana) {
  const int fosc10 = sana & 3;
  if (piiri.fosc2Bitti < 0) {
    constexpr std::array<const char*, 4> kNimet{"LP", "XT", "HS", "RC"};
    return kNimet[fosc10];
  }
  // FOSC2:0, the same code on every chip that has FOSC2 (the CLKOUT variants
  // give the oscillator's clock out on a pin instead of an I/O).
  constexpr std::array<const char*, 8> kNimet{"LP",       "XT", "HS",
                                              "EC",       "sisäinen",
                                              "sisäinen + CLKOUT", "RC",
                                              "RC + CLKOUT"};
  return kNimet[(Bitti(sana, piiri.fosc2Bitti) ? 4 : 0) | fosc10];
}

bool VahtikoiraPäällä(const Piiri& piiri, uint16_t sana) {
  return Bitti(sana, piiri.vahtikoiraBitti);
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
  const Piiri& malli = kPiirit.front();
  std::vector<std::string> perheet;
  for (const Piiri& p : kPiirit) {
    if (p.fosc2Bitti != malli.fosc2Bitti || p.vahtikoiraBitti != malli.vahtikoiraBitti) continue;
    if (std::find(perheet.begin(), perheet.end(), p.perhe) == perheet.end()) {
      perheet.emplace_back(p.perhe);
    }
  }
  return perheet;
}

}  // namespace sirutin
