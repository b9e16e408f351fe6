// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of a chip's command set from its row.

#include "sim/komentosarja.h"

#include "sim/komennot_kalibroitu.h"
#include "sim/komennot_lohko4.h"
#include "sim/komennot_lohko8.h"
#include "sim/komennot_sana84.h"
#include "sim/komennot_vain_ohjelmointi.h"

namespace sirutin {

std::unique_ptr<Komentosarja> ValitseKomentosarja(const Piiri& rivi, SiruYdin& siru) {
  switch (rivi.kirjoitus) {
    case Kirjoitustapa::Sana84:
      return std::make_unique<Sana84Komennot>(siru);
    case Kirjoitustapa::Lohko8:
      return std::make_unique<Lohko8Komennot>(siru);
    case Kirjoitustapa::Lohko4:
      return std::make_unique<Lohko4Komennot>(siru);
    case Kirjoitustapa::VainOhjelmointi:
      // The program-only chips with factory calibration words are the
      // 629/675 family.
      if (rivi.oscCal >= 0) return std::make_unique<KalibroidutKomennot>(siru);
      return std::make_unique<VainOhjelmointiKomennot>(siru);
  }
  return std::make_unique<Sana84Komennot>(siru);  // unreachable: every method is above
}

}  // namespace sirutin
