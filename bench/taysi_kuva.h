// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The image the whole-chip benchmarks write: every program word, ID word,
// the configuration word and every EEPROM byte of the controller option set,
// so that each location costs its full write and verification.

#include <cstdint>

#include "state/ohjelmoija_tila.h"

namespace sirutin::penkki {

inline void TäytäKuva(OhjelmoijaTila& tila, int ryhmä) {
  const MuistiRajat rajat = kRajat[ryhmä];
  for (int i = 0; i <= rajat.OhjelmaLoppu; ++i) {
    tila.OhjelmaMuisti[i] = {static_cast<int16_t>((i * 37 + 11) & 0x3FFF), true};
  }
  for (int j = 0; j < 4; ++j) tila.KonfigMuisti[j] = {static_cast<int16_t>(j), true};
  tila.KonfigMuisti[7] = {ryhmä == 0 ? int16_t{0x3FF1} : int16_t{0x3F31}, true};
  for (int h = 0; h <= rajat.DataLoppu; ++h) tila.DataMuisti[h] = {static_cast<int16_t>(h), true};
  tila.OhjelmaLoppu = rajat.OhjelmaLoppu;
  tila.DataMaara = static_cast<int16_t>(rajat.DataLoppu + 1);
}

}  // namespace sirutin::penkki
