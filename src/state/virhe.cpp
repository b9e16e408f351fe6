// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/virhe.h"

namespace sirutin {

bool PortinVirhe(Virhekoodi koodi) {
  return koodi == Virhekoodi::EiPorttia || koodi == Virhekoodi::EiValittuaPorttia;
}

std::string VirheTeksti(const Virhe& virhe) {
  switch (virhe.koodi) {
    case Virhekoodi::EiPorttia:
      return kPorttiEiKäytettävissä;
    case Virhekoodi::EiValittuaPorttia:
      return kValittuPorttiEiKäy;
  }
  return {};
}

}  // namespace sirutin
