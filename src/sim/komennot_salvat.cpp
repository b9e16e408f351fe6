// SPDX-License-Identifier: GPL-3.0-or-later
// The latch families' bulk erases at Begin, and Chip Erase.

#include "sim/komennot_salvat.h"

#include <algorithm>

#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

void SalpaKomennot::Unohda() {
  PerheenKomennot::Unohda();
  bulkKomento_ = 0;
}

void SalpaKomennot::EnnenKomentoa(int koodi, uint32_t nyt) {
  if (bulkKomento_ != 0 && koodi != kAloitaOhjelmointi) {
    Rike(nyt, "massapoiston komento ilman aloituskomentoa 0x08: ei poistoa");
    bulkKomento_ = 0;
  }
}

void SalpaKomennot::BulkPoisto(int koodi, uint32_t nyt) {
  (void)nyt;
  bulkKomento_ = koodi;  // erases at the Begin that follows
}

bool SalpaKomennot::MuuKomento(int koodi, uint32_t nyt) {
  if (koodi != kPiiriPoisto) return false;
  PiiriPoisto(nyt);
  return true;
}

void SalpaKomennot::AloitaOhjelmointi(uint32_t nyt) {
  Tallenna();
  if (bulkKomento_ == 0) {
    AloitaAskel(nyt);
    Ajasta(nyt, KirjoitusAika());
    return;
  }
  SirunMuistit& m = Muisti();
  const bool ohjelma = bulkKomento_ == kPoistaOhjelma;
  bulkKomento_ = 0;
  // Disabled while CP (program) or CPD (data) is on (DS39589B §2.5.1, DS39603C §2.5).
  const bool estetty = ohjelma ? OhjelmaSuojattu(0) : DataSuojattu();
  if (estetty) {
    Rike(nyt, "massapoisto suojatussa sirussa: ei poistoa (vain piirin poisto 0x1F)");
  } else if (ohjelma) {
    std::fill(m.ohjelma.begin(), m.ohjelma.end(), kSana);
    if (Pc() >= kKonfigAlku) m.tunnukset.fill(kSana);
  } else {
    std::fill(m.data.begin(), m.data.end(), kTyhjäTavu);
  }
  Ajasta(nyt, Ms(PerheenAjat().bulkPoisto));
}

// Chip Erase: everything, protection included; the ID words only with the PC
// in configuration space (DS39603C §2.5), and on a chip whose document is
// unclear there (Piiri::tunnuksetAina, the 87xA) only when
// AsetaPiiriPoistoTunnukset says so.
void SalpaKomennot::PiiriPoisto(uint32_t nyt) {
  Tallenna();
  SirunMuistit& m = Muisti();
  std::fill(m.ohjelma.begin(), m.ohjelma.end(), kSana);
  std::fill(m.data.begin(), m.data.end(), kTyhjäTavu);
  const bool tunnukset = !Rivi().tunnuksetAina || PiiriPoistoTunnukset();
  if (Pc() >= kKonfigAlku && tunnukset) m.tunnukset.fill(kSana);
  m.konfig = Rivi().konfig[0].tyhjä;
  m.konfig2 = Rivi().konfig[1].tyhjä;
  m.suojaKonfig = m.konfig;
  AloitaAjastettuJakso(nyt, Ms(PerheenAjat().piiriPoisto));
}

}  // namespace sirutin
