// SPDX-License-Identifier: GPL-3.0-or-later
// The 16F87xA's configuration word under Begin Programming 0x08.

#include "sim/komennot_lohko8.h"

namespace sirutin {

void Lohko8Komennot::KirjoitaKonfig(int indeksi, bool poistaEnsin, uint32_t nyt) {
  if (!poistaEnsin) {
    SalpaKomennot::KirjoitaKonfig(indeksi, poistaEnsin, nyt);
    return;
  }
  // 0x08 cannot erase the CP bit (DS39589B §2.4.2.7 note 1).
  uint16_t& sana = KonfigViite(indeksi);
  const uint16_t cp = static_cast<uint16_t>(1u << Rivi().suojausBitti);
  sana = static_cast<uint16_t>((Salpa() & ~cp) | (Salpa() & sana & cp));
}

}  // namespace sirutin
