// SPDX-License-Identifier: GPL-3.0-or-later
// The command set of the 16F84/84A and 16F87x: the loads, reads and
// increments, Begin Erase/Programming's self-timed erase+write of one
// location, and the bulk erases, whose order Poistomenettely
// (simuloitu_poisto.h) checks.

#include "sim/komennot_sana84.h"

#include <algorithm>
#include <cstdio>

#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

void Sana84Komennot::Pura(int koodi, uint32_t nyt) {
  if (PoistoAskel(koodi, nyt)) return;
  switch (koodi) {
    case kLataaKonfig:
    case kLataaOhjelma:
    case kLataaData:
      AloitaLataus(koodi);
      break;
    case kLueOhjelma:
    case kLueData:
      AloitaLuku(koodi, nyt);
      break;
    case kSeuraavaOsoite:
      SeuraavaOsoite();
      break;
    case kAloitaOhjelmointi:
      AloitaJakso(nyt);
      break;
    default: {
      char teksti[64];
      std::snprintf(teksti, sizeof teksti, "komento 0x%02X, jota ohjelmoija ei lähetä, ohitettu",
                    static_cast<unsigned>(koodi));
      Rike(nyt, teksti);
      break;
    }
  }
}

// Erase and write happen at once in the model; a cycle cut short erases the
// cell again, as if the write half never ran.
void Sana84Komennot::AloitaJakso(uint32_t nyt) {
  SirunMuistit& m = Muisti();
  const uint16_t salpa = Salpa();
  Kohde kohde = Kohde::Ei;
  int indeksi = 0;
  uint16_t rikottuna = kSana;
  // A protected location keeps its contents: the cycle runs with no target.
  if (SalpaData()) {
    if (!DataSuojattu()) {
      kohde = Kohde::Data;
      indeksi = Pc() & (DataKoko() - 1);
      m.data[indeksi] = DatatavuViallinen(indeksi) ? kTyhjäTavu : static_cast<uint8_t>(salpa);
    }
  } else if (const int k = KonfigIndeksi(Pc()); k >= 0) {
    indeksi = k;
    if (k < 4) {
      kohde = Kohde::Konfig;
      m.tunnukset[k] = salpa;
    } else if (k == 7) {
      kohde = Kohde::Konfig;
      if (Suojattu() && SuojatunKonfigTapa() != SuojatunKonfig::Vapaa) {
        // No erase on a protected chip: a write cut short keeps the old word.
        rikottuna = m.konfig;
        if (SuojatunKonfigTapa() == SuojatunKonfig::BititNolliksi) m.konfig &= salpa;
      } else {
        m.konfig = salpa;
      }
      KonfigKirjoitettu();
    }  // reserved and device ID: the write goes nowhere
  } else if (OhjelmaSuojattu(Pc())) {
    // Protected program word: nothing changes.
  } else {
    kohde = Kohde::Ohjelma;
    indeksi = OhjelmaSolu(Pc());
    m.ohjelma[indeksi] = KirjoitusEpäonnistuu(indeksi) ? kSana : salpa;
  }
  AloitaAjastettuJakso(nyt, Ohjelmointiaika(), kohde, indeksi, rikottuna);
}

// The bulk erases: the procedure decides, the chip erases.
bool Sana84Komennot::PoistoAskel(int koodi, uint32_t nyt) {
  const Poistomenettely::Askel askel = poisto_.Seuraava(koodi, {SalpaData(), Salpa(), Pc()});
  if (!askel.rike.empty()) Rike(nyt, askel.rike);
  if (askel.poista) {
    Tallenna();
    Poista(*askel.poista);
    AloitaAjastettuJakso(nyt, Poistoaika(), Kohde::Poisto);
  }
  return askel.otettu;
}

// Protected locations keep their contents except in an erase of the whole
// chip, which also lifts the protection at once.
void Sana84Komennot::Poista(Poistomenettely::Poistettava mitä) {
  SirunMuistit& m = Muisti();
  switch (mitä) {
    case Poistomenettely::Poistettava::Ohjelma:
      for (int solu = 0; solu < OhjelmaKoko(); ++solu)
        if (!OhjelmaSuojattu(solu)) m.ohjelma[solu] = kSana;
      break;
    case Poistomenettely::Poistettava::Data:
      if (!DataSuojattu()) std::fill(m.data.begin(), m.data.end(), kTyhjäTavu);
      break;
    case Poistomenettely::Poistettava::Kaikki:
      std::fill(m.ohjelma.begin(), m.ohjelma.end(), kSana);
      std::fill(m.data.begin(), m.data.end(), kTyhjäTavu);
      m.tunnukset.fill(kSana);
      m.konfig = m.suojaKonfig = kSana;
      break;
  }
}

}  // namespace sirutin
