// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/vertailu.h"

#include <cstdint>

namespace sirutin {

namespace {

constexpr int kTyhjäSana = 0x3FFF;
constexpr int kTyhjäTavu = 0xFF;
// The 87/88's second configuration word is compared only when both images
// have it: other chips' reads never set it.
constexpr int kKonfigPaikat[] = {0, 1, 2, 3, osoite::kKonfigSana, osoite::kToinenKonfig};

// Calls `kohta(osoite, a, b, tavu)` with the entries of the two images at each
// location that may hold memory, in address order.
template <typename F>
void KäyLäpi(const OhjelmoijaTila& a, const OhjelmoijaTila& b, F kohta) {
  for (int i = 0; i < osoite::kOhjelmaKoko; ++i) {
    kohta(i, a.OhjelmaMuisti[i], b.OhjelmaMuisti[i], false);
  }
  for (int j : kKonfigPaikat) {
    kohta(osoite::kKonfigAlku + j, a.KonfigMuisti[j], b.KonfigMuisti[j], false);
  }
  for (int h = 0; h < osoite::kDataKoko; ++h) {
    kohta(osoite::kDataAlku + h, a.DataMuisti[h], b.DataMuisti[h], true);
  }
}

int Sana(int16_t arvo) {
  return static_cast<uint16_t>(arvo);
}

}  // namespace

std::vector<Ero> Erot(const OhjelmoijaTila& tiedosto, const OhjelmoijaTila& siru) {
  std::vector<Ero> erot;
  KäyLäpi(tiedosto, siru,
          [&](int paikka, const MuistiPaikka& odotettu, const MuistiPaikka& luettu, bool tavu) {
            if (!odotettu.Asetettu || !luettu.Asetettu) return;
            if (tavu) {
              const int a = odotettu.Arvo & 0xFF;
              const int b = luettu.Arvo & 0xFF;
              if (a != b) erot.push_back({paikka, a, b, true});
            } else if (odotettu.Arvo != luettu.Arvo) {
              erot.push_back({paikka, Sana(odotettu.Arvo), Sana(luettu.Arvo), false});
            }
          });
  return erot;
}

std::vector<Ero> EiTyhjät(const OhjelmoijaTila& siru) {
  std::vector<Ero> paikat;
  KäyLäpi(siru, siru, [&](int paikka, const MuistiPaikka& luettu, const MuistiPaikka&, bool tavu) {
    if (!luettu.Asetettu) return;
    if (tavu) {
      if ((luettu.Arvo & 0xFF) != kTyhjäTavu) {
        paikat.push_back({paikka, kTyhjäTavu, luettu.Arvo & 0xFF, true});
      }
    } else if (luettu.Arvo != kTyhjäSana) {
      paikat.push_back({paikka, kTyhjäSana, Sana(luettu.Arvo), false});
    }
  });
  return paikat;
}

}  // namespace sirutin
