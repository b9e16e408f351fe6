// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/ohjelmoi.h"

#include "device/kirjoitus_perhe.h"
#include "device/palkki.h"
#include "device/sirun_luku.h"

namespace sirutin {

void AloitaKirjoitus(OhjelmoijaTila& tila, Ikkuna& ikkuna) {
  const int16_t ladattuLoppu = tila.OhjelmaLoppu;  // the write ends where the file ends
  LaskeMuistit(tila, ikkuna);
  tila.OhjelmaLoppu = ladattuLoppu;
  tila.DataTila = false;
  tila.Keskeytys = false;
  // Needs the restored end: the bar's maximum is OhjelmaLoppu + 9, plus 2050 + DataMaara when
  // DataMaara is above zero. An end of 1023 with DataMaara 64 gives 1032 + 2114 = 3146.
  Palkki(tila, ikkuna, palkki::kKirjoitus);
  ikkuna.SalliTapahtumat();
  ikkuna.NäytäKorjaukset(false);
}

KirjoituksenTulos Ohjelmoi(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna) {
  // No calibration choices are passed here, so OhjelmoiPerhe falls back on its own default for
  // them.
  return OhjelmoiPerhe(tila, linkki, ikkuna, PiirinRivi(ValittuRyhmä(ikkuna).ensimmäinen));
}

KirjoituksenTulos Ohjelmoi(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, Malli malli,
                           const KalibroinninValinnat& kalibrointi) {
  return OhjelmoiPerhe(tila, linkki, ikkuna, PiirinRivi(malli), kalibrointi);
}

}  // namespace sirutin
