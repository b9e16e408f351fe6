// SPDX-License-Identifier: GPL-3.0-or-later
// The 628A family's program-only write and self-timed bulk erases.

#include "sim/komennot_vain_ohjelmointi.h"

#include <algorithm>

#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

void VainOhjelmointiKomennot::AloitaOhjelmointi(uint32_t nyt) {
  Tallenna();
  // Without an erase, old and new words are ANDed: 0x30FF over 0x3F0F leaves 0x300F and records a
  // violation. DatatavuPoistetaanEnsin lets a subclass replace data bytes outright.
  KirjoitaPerhe(false, nyt);
  AloitaAjastettuJakso(nyt, KirjoitusAika());
}

void VainOhjelmointiKomennot::BulkPoisto(int koodi, uint32_t nyt) {
  Tallenna();
  SirunMuistit& m = Muisti();
  if (koodi == kPoistaOhjelma) {
    // Read before the configuration word and suojaKonfig are reset below; checked afterwards, the
    // protection in force when the command came could be lost and the EEPROM erased.
    const bool dataMyös = !DataSuojattu();
    std::fill(m.ohjelma.begin(), m.ohjelma.end(), kSana);
    m.konfig = Rivi().konfig[0].tyhjä;
    m.suojaKonfig = m.konfig;
    if (Pc() >= kKonfigAlku) m.tunnukset.fill(kSana);
    if (dataMyös) std::fill(m.data.begin(), m.data.end(), kTyhjäTavu);
  } else {
    std::fill(m.data.begin(), m.data.end(), kTyhjäTavu);
  }
  AloitaAjastettuJakso(nyt, Ms(PerheenAjat().bulkPoisto));
}

}  // namespace sirutin
