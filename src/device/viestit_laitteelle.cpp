// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/viestit_laitteelle.h"

#include <cstdio>

namespace sirutin {

std::string HeksaJaDesimaali(int osoite) {
  char heksa[16];
  std::snprintf(heksa, sizeof heksa, "%X", static_cast<unsigned>(osoite));
  return std::string(heksa) + " (" + std::to_string(osoite) + ")";
}

std::string Heksa4(int arvo) {
  char puskuri[8];
  std::snprintf(puskuri, sizeof puskuri, "%04X", static_cast<unsigned>(arvo));
  return puskuri;
}

std::string PorttiVikaantuiViesti(const std::string& toiminto, const std::string& syy) {
  std::string viesti = "Yhteys ohjelmointilaitteeseen katkesi";
  if (!syy.empty()) viesti += " (" + syy + ")";
  return viesti + ". " + toiminto + " keskeytetään. Tarkista sarjaportti ja kaapeli.";
}

void IlmoitaPorttiVika(Linkki& linkki, Viestit& viestit, const std::string& toiminto) {
  const std::string syy = linkki.portti().Syy();
  linkki.portti().Sulje();
  viestit.Virheviesti(PorttiVikaantuiViesti(toiminto, syy));
}

}  // namespace sirutin
