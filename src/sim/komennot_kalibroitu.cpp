// SPDX-License-Identifier: GPL-3.0-or-later
// The 629/675 family's factory calibration words.

#include "sim/komennot_kalibroitu.h"

namespace sirutin {

void KalibroidutKomennot::Tehtaalta(SirunMuistit& muisti) {
  const Piiri& rivi = Rivi();
  muisti.ohjelma[rivi.oscCal] = SiruYdin::kTehtaanOscCal;
  muisti.konfig =
      static_cast<uint16_t>((muisti.konfig & ~rivi.bandGap) | SiruYdin::kTehtaanBandGap);
}

}  // namespace sirutin
