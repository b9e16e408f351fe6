// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/ohjelmoija_tila.h"

namespace sirutin {

void LaskeMuistit(OhjelmoijaTila& tila, const Valinnat& valinnat) {
  for (int i = 0; i < static_cast<int>(kRajat.size()); ++i) {
    if (valinnat.optPIC(i)) {
      tila.OhjelmaLoppu = kRajat[i].OhjelmaLoppu;
      tila.DataLoppu = kRajat[i].DataLoppu;
      return;
    }
  }
}

const KontrolleriRyhmä& ValittuRyhmä(const Valinnat& valinnat) {
  for (int i = 0; i < static_cast<int>(kRyhmät.size()); ++i) {
    if (valinnat.optPIC(i)) return kRyhmät[i];
  }
  return kRyhmät[kOletusRyhmä];
}

void TyhjennäPuskurit(OhjelmoijaTila& tila) {
  tila.OhjelmaMuisti.fill(MuistiPaikka{});
  tila.KonfigMuisti.fill(MuistiPaikka{});
  tila.DataMuisti.fill(MuistiPaikka{});
}

}  // namespace sirutin
