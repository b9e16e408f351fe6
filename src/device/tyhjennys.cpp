// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/tyhjennys.h"

#include "device/sirun_luku.h"
#include "device/viestit_laitteelle.h"

namespace sirutin {

namespace {
constexpr int16_t kTyhjäSana = 0x3FFF;  // the latch must hold the erased word
constexpr int kKonfigSanaan = 7;        // increments from 0x2000 to 0x2007
}  // namespace

bool TyhjennäSiru(Linkki& linkki, Viestit& viestit, int32_t odotusMs) {
  if (!AloitaOhjelmointitila(linkki)) return false;
  linkki.LähetäKomento(komento::kLataaKonfig);
  linkki.LähetäSana(kTyhjäSana);
  for (int i = 0; i < kKonfigSanaan; ++i) linkki.LähetäKomento(komento::kSeuraavaOsoite);
  linkki.LähetäKomento(poistokomento::kValmistelu1);
  linkki.LähetäKomento(poistokomento::kValmistelu2);
  linkki.LähetäKomento(komento::kAloitaOhjelmointi);
  linkki.Viive(odotusMs);
  linkki.LähetäKomento(poistokomento::kValmistelu1);
  linkki.LähetäKomento(poistokomento::kValmistelu2);
  linkki.Lähetä();  // a port that takes whole programs has the closing commands still pending
  if (linkki.Vikaantunut()) {
    IlmoitaPorttiVika(linkki, viestit, "Tyhjennys");
    return false;
  }
  return true;
}

long TyhjennyksenOperaatiot() {
  using namespace linjaoperaatiot;
  return kAloituksenOperaatiot + kKomento + kSana + (kKonfigSanaan + 5) * kKomento;
}

}  // namespace sirutin
