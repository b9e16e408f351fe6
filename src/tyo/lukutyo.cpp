// SPDX-License-Identifier: GPL-3.0-or-later
#include "tyo/lukutyo.h"

#include "piirit/piirit.h"
#include "tyo/tyon_vaiheet.h"

namespace sirutin {

// Runs a read job in a fixed order: port, identification, the Aloitetaan notice, then the read,
// where a result from either of the first two ends the job early.
LuvunTulos LueSiru(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, Malli malli) {
  if (MallinRyhmä(malli) >= 0) return LueKontrolleri(tila, linkki, ikkuna);
  const LuvunTulos tulos = LueKokonaan(tila, linkki, ikkuna, malli, false);
  if (tulos != LuvunTulos::Valmis) return tulos;
  // Ended as the option's read ends.
  KokoSiruLuettu(tila, malli);
  // DataLoppu must be set first: a last index of 63 gives a count of 64.
  tila.DataMaara = static_cast<int16_t>(tila.DataLoppu + 1);
  ikkuna.Piippaa();
  return tulos;
}

Työntulos Lukutyö(OhjelmoijaTila& tila, Sirunvalinta& valinta, LuvunOsapuoli& osapuoli) {
  if (auto tulos = osapuoli.AvaaPortti(valinta)) return *tulos;
  if (auto tulos = osapuoli.Tunnista(valinta)) return *tulos;
  osapuoli.Aloitetaan();
  return TyönTulos(LueSiru(tila, osapuoli.linkki(), osapuoli.ikkuna(), valinta.malli));
}

}  // namespace sirutin
