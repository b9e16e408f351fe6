// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/tyhjennys.h"

#include "device/sirun_luku.h"
#include "device/viestit_laitteelle.h"

namespace sirutin {

bool TyhjennäSiru(Linkki& linkki, Viestit& viestit, int32_t odotusMs) {
  if (!AloitaOhjelmointitila(linkki)) return false;
  KonfigSanaan(linkki);  // the latch must hold the erased word
  linkki.LähetäKomento(poistokomento::kValmistelu1);
  linkki.LähetäKomento(poistokomento::kValmistelu2);
  linkki.LähetäKomento(komento::kAloitaOhjelmointi);
  linkki.Viive(odotusMs);
  linkki.LähetäKomento(poistokomento::kValmistelu1);
  linkki.LähetäKomento(poistokomento::kValmistelu2);
  linkki.Lähetä();  // a port that takes whole programs has the closing commands still pending
  if (linkki.Vikaantunut()) {
    IlmoitaPorttiVika(linkki, viestit, toiminnot::kTyhjennys);
    return false;
  }
  return true;
}

long TyhjennyksenOperaatiot() {
  using namespace linjaoperaatiot;
  return kAloituksenOperaatiot + kKomento + kSana + (osoite::kKonfigSana + 5) * kKomento;
}

}  // namespace sirutin
