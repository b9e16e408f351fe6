// SPDX-License-Identifier: GPL-3.0-or-later
// The 818/819 and 87/88's row erase and configuration words.

#include "sim/komennot_lohko4.h"

#include <algorithm>

#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

// Begin Erase: the 32-word row of the PC, one data byte, or with the PC in
// configuration space the ID words (DS39603C §2.4.2.7).
void Lohko4Komennot::AloitaAskel(uint32_t nyt) {
  (void)nyt;
  SirunMuistit& m = Muisti();
  if (SalpaData()) {
    if (!DataSuojattu()) m.data[Pc() & (DataKoko() - 1)] = kTyhjäTavu;
    return;
  }
  if (KonfigIndeksi(Pc()) >= 0) {
    m.tunnukset.fill(kSana);
    return;
  }
  const int alku = OhjelmaSolu(Pc()) & ~31;
  for (int solu = alku; solu < alku + 32 && solu < OhjelmaKoko(); ++solu)
    if (!OhjelmaSuojattu(solu)) m.ohjelma[solu] = kSana;
}

void Lohko4Komennot::Ajasta(uint32_t nyt, uint32_t kesto) {
  OdotaLoppua(nyt, kesto, kAloitaOhjelmointi);
}

// Begin Programming Only sets the configuration bits either way (DS39603C
// §3.0, DS39607C §4.0).
void Lohko4Komennot::KirjoitaKonfig(int indeksi, bool poistaEnsin, uint32_t nyt) {
  (void)poistaEnsin;
  (void)nyt;
  KonfigViite(indeksi) = Salpa();
}

}  // namespace sirutin
