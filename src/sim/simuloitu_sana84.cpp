// SPDX-License-Identifier: GPL-3.0-or-later
// The command set of the 16F84/84A and 16F87x: the loads, reads and
// increments, Begin Erase/Programming's self-timed erase+write of one
// location, and the bulk erases, whose order Poistomenettely
// (simuloitu_poisto.h) checks. The newer families' command sets are in
// simuloitu_perheet.cpp.

#include <algorithm>
#include <cstdio>

#include "sim/siru_ydin.h"
#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

void SiruYdin::Pura84(int koodi, uint32_t nyt) {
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
      // Bit 13 is sticky: configuration space wraps within itself.
      pc_ = (pc_ & kKonfigAlku) | ((pc_ + 1) & 0x1FFF);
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
void SiruYdin::AloitaJakso(uint32_t nyt) {
  Jakso jakso;
  jakso.olemassa = true;
  jakso.alku = nyt;
  jakso.kesto = ohjelmointiaika_;
  // A protected location keeps its contents: the cycle runs with no target.
  if (salpaData_) {
    if (!DataSuojattuNyt()) {
      jakso.kohde = Kohde::Data;
      jakso.indeksi = pc_ & (DataKoko() - 1);
      data_[jakso.indeksi] =
          viallisetTavut_[jakso.indeksi] ? kTyhjäTavu : static_cast<uint8_t>(salpa_);
    }
  } else if (const int k = KonfigIndeksi(pc_); k >= 0) {
    jakso.indeksi = k;
    if (k < 4) {
      jakso.kohde = Kohde::Konfig;
      tunnukset_[k] = salpa_;
    } else if (k == 7) {
      jakso.kohde = Kohde::Konfig;
      if (Suojattu() && suojatunKonfig_ != SuojatunKonfig::Vapaa) {
        // No erase on a protected chip: a write cut short keeps the old word.
        jakso.rikottuna = konfig_;
        if (suojatunKonfig_ == SuojatunKonfig::BititNolliksi) konfig_ &= salpa_;
      } else {
        konfig_ = salpa_;
      }
      if (suojausHeti_) suojaKonfig_ = konfig_;
    }  // reserved and device ID: the write goes nowhere
  } else if (OhjelmaSuojattuNyt(pc_)) {
    // Protected program word: nothing changes.
  } else {
    jakso.kohde = Kohde::Ohjelma;
    jakso.indeksi = OhjelmaSolu(pc_);
    int& epäonnistuu = epäonnistumisia_[jakso.indeksi];
    if (epäonnistuu > 0) {
      --epäonnistuu;
      ohjelma_[jakso.indeksi] = kSana;
    } else {
      ohjelma_[jakso.indeksi] = salpa_;
    }
  }
  jakso_ = jakso;
  ++jaksojaAloitettu_;
}

// The bulk erases: the procedure decides, the chip erases.
bool SiruYdin::PoistoAskel(int koodi, uint32_t nyt) {
  const Poistomenettely::Askel askel = poisto_.Seuraava(koodi, {salpaData_, salpa_, pc_});
  if (!askel.rike.empty()) Rike(nyt, askel.rike);
  if (askel.poista) AloitaPoisto(nyt, *askel.poista);
  return askel.otettu;
}

void SiruYdin::AloitaPoisto(uint32_t nyt, Poistomenettely::Poistettava mitä) {
  Tallenna();
  Poista(mitä);
  AloitaAjastettuJakso(nyt, poistoaika_, Kohde::Poisto);
}

// Protected locations keep their contents except in an erase of the whole
// chip, which also lifts the protection at once.
void SiruYdin::Poista(Poistomenettely::Poistettava mitä) {
  switch (mitä) {
    case Poistomenettely::Poistettava::Ohjelma:
      for (int solu = 0; solu < OhjelmaKoko(); ++solu)
        if (!OhjelmaSuojattuNyt(solu)) ohjelma_[solu] = kSana;
      break;
    case Poistomenettely::Poistettava::Data:
      if (!DataSuojattuNyt()) std::fill(data_.begin(), data_.end(), kTyhjäTavu);
      break;
    case Poistomenettely::Poistettava::Kaikki:
      std::fill(ohjelma_.begin(), ohjelma_.end(), kSana);
      std::fill(data_.begin(), data_.end(), kTyhjäTavu);
      std::fill(std::begin(tunnukset_), std::end(tunnukset_), kSana);
      konfig_ = suojaKonfig_ = kSana;
      break;
  }
}

}  // namespace sirutin
