// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/viestit_laitteelle.h"

namespace sirutin {

Virhe PortinKatkos(Linkki& linkki, const std::string& toiminto) {
  return {.koodi = Virhekoodi::PorttiKatkesi, .toiminto = toiminto, .syy = linkki.portti().Syy()};
}

void IlmoitaPorttiVika(Linkki& linkki, Viestit& viestit, const std::string& toiminto) {
  // Built before the port is closed, so the cause is the one the port gives while still open.
  const Virhe virhe = PortinKatkos(linkki, toiminto);
  linkki.portti().Sulje();
  viestit.Virheilmoitus(virhe);
}

bool KertomatonPorttiVika(Linkki& linkki) {
  // The open port marks the failure as untold: after IlmoitaPorttiVika this no longer holds.
  return linkki.Vikaantunut() && linkki.portti().PortOpen();
}

}  // namespace sirutin
