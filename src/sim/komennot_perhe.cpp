// SPDX-License-Identifier: GPL-3.0-or-later
// What the newer families' command sets share: the decoder, the write
// latches, program-only writes and End Programming.

#include "sim/komennot_perhe.h"

#include <cstdio>

#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

// A family without End Programming (the 628A family) still takes 0x17 as
// one, with nothing waiting for it; its 0x18 is recorded as unknown.
int PerheenKomennot::Lopetus() const {
  return Rivi().lopetus != 0 ? Rivi().lopetus : kLopeta;
}

void PerheenKomennot::Pura(int koodi, uint32_t nyt) {
  const int lopetus = Lopetus();
  if (odotus_.päällä && koodi != lopetus) {
    char teksti[96];
    std::snprintf(teksti, sizeof teksti, "komento 0x%02X ennen lopetuskomentoa 0x%02X",
                  static_cast<unsigned>(koodi), static_cast<unsigned>(lopetus));
    Rike(nyt, teksti);
    odotus_.päällä = false;  // the step has run; the latches stay as they were
  }
  EnnenKomentoa(koodi, nyt);
  switch (koodi) {
    case kLataaKonfig:
    case kLataaOhjelma:
    case kLataaData:
      AloitaLataus(koodi);
      return;
    case kLueOhjelma:
    case kLueData:
      AloitaLuku(koodi, nyt);
      return;
    case kSeuraavaOsoite:
      SeuraavaOsoite();
      return;
    case kAloitaOhjelmointi:
      AloitaOhjelmointi(nyt);
      return;
    case kVainOhjelmointi:
      if (Rivi().lopetus == 0) break;  // no End Programming: no Begin Programming Only
      AloitaOhjelmointi18(nyt);
      return;
    case kPoistaOhjelma:
    case kPoistaData:
      BulkPoisto(koodi, nyt);
      return;
    default:
      if (koodi == lopetus) {
        Lopeta(koodi, nyt);
        return;
      }
      if (MuuKomento(koodi, nyt)) return;
      break;
  }
  char teksti[96];
  std::snprintf(teksti, sizeof teksti, "komento 0x%02X, jota %s ei tunne, ohitettu",
                static_cast<unsigned>(koodi), Rivi().nimi);
  Rike(nyt, teksti);
}

bool PerheenKomennot::MuuKomento(int koodi, uint32_t nyt) {
  (void)koodi;
  (void)nyt;
  return false;
}

void PerheenKomennot::EnnenKomentoa(int koodi, uint32_t nyt) {
  (void)koodi;
  (void)nyt;
}

void PerheenKomennot::OhjelmaLadattu(uint16_t sana) {
  const int salpoja = Rivi().salpoja;
  if (salpoja > 1) salvat_[Pc() & (salpoja - 1)] = sana;
}

std::string PerheenKomennot::ResetinRike() const {
  return odotus_.päällä ? "reset ennen ohjelmoinnin lopetuskomentoa" : "";
}

void PerheenKomennot::Unohda() {
  salvat_.fill(kSana);
  odotus_ = Odotus{};
}

void PerheenKomennot::OdotaLoppua(uint32_t nyt, uint32_t kesto, int koodi) {
  odotus_ = {true, nyt, kesto, koodi};
}

uint32_t PerheenKomennot::KirjoitusAika() const {
  return Ms(SalpaData() ? PerheenAjat().data : PerheenAjat().ohjelma);
}

void PerheenKomennot::Lopeta(int koodi, uint32_t nyt) {
  if (odotus_.päällä && Kulunut(nyt, odotus_.alku) < static_cast<int32_t>(odotus_.kesto)) {
    char teksti[120];
    std::snprintf(teksti, sizeof teksti,
                  "lopetuskomento 0x%02X %d ms komennon 0x%02X jälkeen (vähintään %u ms): "
                  "muistit ennallaan",
                  static_cast<unsigned>(koodi), static_cast<int>(Kulunut(nyt, odotus_.alku)),
                  static_cast<unsigned>(odotus_.koodi), static_cast<unsigned>(odotus_.kesto));
    Rike(nyt, teksti);
    Palauta();
  }
  odotus_ = Odotus{};
  // End Programming sets every write latch to 0x3FFF (DS39589B §2.4.2.9).
  salvat_.fill(kSana);
}

uint16_t PerheenKomennot::Ohjelmoi(uint16_t vanha, uint16_t uusi, uint32_t nyt, const char* mitä) {
  if ((vanha & uusi) != uusi) {
    char teksti[120];
    std::snprintf(teksti, sizeof teksti,
                  "%s 0x%04X kirjoitettu ilman poistoa: 0x%04X ei voi tulla arvoon 0x%04X", mitä,
                  static_cast<unsigned>(Pc()), static_cast<unsigned>(vanha),
                  static_cast<unsigned>(uusi));
    Rike(nyt, teksti);
  }
  return static_cast<uint16_t>(vanha & uusi);
}

uint16_t& PerheenKomennot::KonfigViite(int indeksi) {
  return indeksi == 8 ? Muisti().konfig2 : Muisti().konfig;
}

// Only the stored bits count: the 629/675's bits 11-9 read 0 whatever a file
// holds there.
void PerheenKomennot::KirjoitaKonfig(int indeksi, bool poistaEnsin, uint32_t nyt) {
  (void)poistaEnsin;
  const uint16_t t = Rivi().konfig[indeksi == 8 ? 1 : 0].toteutetut;
  KonfigViite(indeksi) =
      Ohjelmoi(KonfigLuettuna(indeksi) & t, Salpa() & t, nyt, "konfiguraatiosana");
}

void PerheenKomennot::KirjoitaPerhe(bool poistaEnsin, uint32_t nyt) {
  SirunMuistit& m = Muisti();
  if (SalpaData()) {
    if (DataSuojattu()) return;
    const int i = Pc() & (DataKoko() - 1);
    uint8_t tavu = static_cast<uint8_t>(Salpa());
    if (!poistaEnsin && !DatatavuPoistetaanEnsin())
      tavu = static_cast<uint8_t>(Ohjelmoi(m.data[i], tavu, nyt, "datatavu"));
    m.data[i] = DatatavuViallinen(i) ? kTyhjäTavu : tavu;
    return;
  }
  const int salpoja = Rivi().salpoja;
  if (const int k = KonfigIndeksi(Pc()); k >= 0) {
    // The ID words take the latches of their block when the PC is among them.
    if (k < 4) {
      const int alku = k & ~(salpoja - 1);
      for (int i = 0; i < salpoja && alku + i < 4; ++i) {
        const int indeksi = alku + i;
        const uint16_t sana = salpoja > 1 ? salvat_[indeksi & (salpoja - 1)] : Salpa();
        m.tunnukset[indeksi] =
            poistaEnsin ? sana : Ohjelmoi(m.tunnukset[indeksi], sana, nyt, "ID-sana");
      }
    }
    // The configuration word is written only with the PC on it (DS39589B
    // §2.4.2.7).
    if (k == 7 || (k == 8 && Rivi().konfigMäärä == 2)) {
      KirjoitaKonfig(k, poistaEnsin, nyt);
      KonfigKirjoitettu();
    }
    return;
  }
  const int alku = OhjelmaSolu(Pc()) & ~(salpoja - 1);
  for (int i = 0; i < salpoja; ++i) {
    const int solu = alku + i;
    if (OhjelmaSuojattu(solu)) continue;
    const uint16_t sana = salpoja > 1 ? salvat_[i] : Salpa();
    if (KirjoitusEpäonnistuu(solu)) {
      m.ohjelma[solu] = kSana;
    } else {
      m.ohjelma[solu] = poistaEnsin ? sana : Ohjelmoi(m.ohjelma[solu], sana, nyt, "ohjelmasana");
    }
  }
}

// Begin Programming Only 0x18: programmed only, ended by End Programming.
void PerheenKomennot::AloitaOhjelmointi18(uint32_t nyt) {
  Tallenna();
  KirjoitaPerhe(false, nyt);
  OdotaLoppua(nyt, KirjoitusAika(), kVainOhjelmointi);
}

}  // namespace sirutin
