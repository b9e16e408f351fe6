// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/virhe.h"

namespace sirutin {

bool Virhe::operator==(const Virhe& toinen) const {
  return koodi == toinen.koodi && osoite == toinen.osoite && malli == toinen.malli &&
         toiminto == toinen.toiminto && syy == toinen.syy && raja == toinen.raja &&
         sana == toinen.sana && bandGap == toinen.bandGap && sanat == toinen.sanat &&
         perään == toinen.perään;
}

bool PortinVirhe(Virhekoodi koodi) {
  return koodi == Virhekoodi::EiPorttia || koodi == Virhekoodi::EiValittuaPorttia;
}

}  // namespace sirutin
