// SPDX-License-Identifier: GPL-3.0-or-later
// The command sets of the newer chip families (16F87xA, 627A/628A/648A,
// 818/819 and 87/88, 629/675 and 630/676), driven by the chip's row. The
// 16F84/84A and 16F87x have theirs in simuloitu_sana84.cpp.

#include <algorithm>
#include <cstdio>

#include "sim/siru_ydin.h"
#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

namespace {

uint32_t Ms(uint32_t mikrot) {
  return (mikrot + 999) / 1000;
}

}  // namespace

int SiruYdin::Salpoja() const {
  switch (rivi_.kirjoitus) {
    case Kirjoitustapa::Lohko8:
      return 8;
    case Kirjoitustapa::Lohko4:
      return 4;
    default:
      return 1;
  }
}

uint16_t& SiruYdin::KonfigViite(int indeksi) {
  return indeksi == 8 ? konfig2_ : konfig_;
}

// Stored bits as written, unimplemented bits as the chip reads them.
uint16_t SiruYdin::KonfigLuettuna(int indeksi) const {
  const KonfigKuvaus& k = rivi_.konfig[indeksi == 8 ? 1 : 0];
  const uint16_t sana = indeksi == 8 ? konfig2_ : konfig_;
  return static_cast<uint16_t>((sana & k.toteutetut) | (k.tyhjä & ~k.toteutetut));
}

void SiruYdin::SeuraavaOsoite() {
  switch (rivi_.kierto) {
    case PcKierto::Nollaan:
      pc_ = (pc_ & kKonfigAlku) | ((pc_ + 1) & 0x1FFF);
      break;
    case PcKierto::MuistinLopussa:
      pc_ = pc_ >= kKonfigAlku ? (kKonfigAlku | ((pc_ + 1) & 0x1FFF)) : (pc_ + 1) % OhjelmaKoko();
      break;
    case PcKierto::Konfigiin:
      pc_ = pc_ + 1 > 0x3FFF ? kKonfigAlku : pc_ + 1;
      break;
  }
}

void SiruYdin::PuraPerhe(int koodi, uint32_t nyt) {
  const int lopetus = rivi_.lopetus == kLopeta675 ? kLopeta675 : kLopeta;
  if (odotus_.päällä && koodi != lopetus) {
    char teksti[96];
    std::snprintf(teksti, sizeof teksti, "komento 0x%02X ennen lopetuskomentoa 0x%02X",
                  static_cast<unsigned>(koodi), static_cast<unsigned>(lopetus));
    Rike(nyt, teksti);
    odotus_.päällä = false;  // the step has run; the latches stay as they were
  }
  if (bulkKomento_ != 0 && koodi != kAloitaOhjelmointi) {
    Rike(nyt, "massapoiston komento ilman aloituskomentoa 0x08: ei poistoa");
    bulkKomento_ = 0;
  }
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
      AloitaOhjelmointi8(nyt);
      return;
    case kVainOhjelmointi:
      if (rivi_.lopetus == 0) break;  // no End Programming: no Begin Programming Only
      AloitaOhjelmointi18(nyt);
      return;
    case kLopeta:
    case kLopeta675:
      if (koodi != lopetus) break;
      Lopeta(koodi, nyt);
      return;
    case kPoistaOhjelma:
    case kPoistaData:
      BulkPoisto(koodi, nyt);
      return;
    case kPiiriPoisto:
      if (rivi_.kirjoitus != Kirjoitustapa::Lohko8 && rivi_.kirjoitus != Kirjoitustapa::Lohko4)
        break;
      PiiriPoisto(nyt);
      return;
    default:
      break;
  }
  char teksti[96];
  std::snprintf(teksti, sizeof teksti, "komento 0x%02X, jota %s ei tunne, ohitettu",
                static_cast<unsigned>(koodi), rivi_.nimi);
  Rike(nyt, teksti);
}

// An externally timed step: it runs until End Programming, which must not
// come before `kesto` ms.
void SiruYdin::OdotaLoppua(uint32_t nyt, uint32_t kesto, int koodi) {
  odotus_ = {true, nyt, kesto, koodi};
}

void SiruYdin::Lopeta(int koodi, uint32_t nyt) {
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

// A program-only write: bits go from 1 to 0 only.
uint16_t SiruYdin::Ohjelmoi(uint16_t vanha, uint16_t uusi, uint32_t nyt, const char* mitä) {
  if ((vanha & uusi) != uusi) {
    char teksti[120];
    std::snprintf(teksti, sizeof teksti,
                  "%s 0x%04X kirjoitettu ilman poistoa: 0x%04X ei voi tulla arvoon 0x%04X", mitä,
                  static_cast<unsigned>(pc_), static_cast<unsigned>(vanha),
                  static_cast<unsigned>(uusi));
    Rike(nyt, teksti);
  }
  return static_cast<uint16_t>(vanha & uusi);
}

// The write at the PC: the data byte, the ID words or configuration word(s),
// or the latched program words (the block or group the PC is in).
void SiruYdin::KirjoitaPerhe(bool poistaEnsin, uint32_t nyt) {
  if (salpaData_) {
    if (DataSuojattuNyt()) return;
    const int i = pc_ & (DataKoko() - 1);
    uint8_t tavu = static_cast<uint8_t>(salpa_);
    // The 629/675 erases a data byte before it programs it (DS41191D §2.3.1.7).
    if (!poistaEnsin && rivi_.oscCal < 0)
      tavu = static_cast<uint8_t>(Ohjelmoi(data_[i], tavu, nyt, "datatavu"));
    data_[i] = viallisetTavut_[i] ? kTyhjäTavu : tavu;
    return;
  }
  const int salpoja = Salpoja();
  if (const int k = KonfigIndeksi(pc_); k >= 0) {
    // The ID words take the latches of their block when the PC is among them.
    if (k < 4) {
      const int alku = k & ~(salpoja - 1);
      for (int i = 0; i < salpoja && alku + i < 4; ++i) {
        const int indeksi = alku + i;
        const uint16_t sana = salpoja > 1 ? salvat_[indeksi & (salpoja - 1)] : salpa_;
        tunnukset_[indeksi] =
            poistaEnsin ? sana : Ohjelmoi(tunnukset_[indeksi], sana, nyt, "ID-sana");
      }
    }
    // The configuration word is written only with the PC on it (DS39589B
    // §2.4.2.7); on the 818/88 Begin Programming Only sets its bits either way.
    const bool konfig = k == 7 || (k == 8 && rivi_.konfigMäärä == 2);
    if (konfig) {
      uint16_t& sana = KonfigViite(k);
      if (rivi_.kirjoitus == Kirjoitustapa::Lohko4) {
        sana = salpa_;
      } else if (poistaEnsin) {
        // 0x08 cannot erase the CP bit (DS39589B §2.4.2.7 note 1).
        const uint16_t cp = static_cast<uint16_t>(1u << rivi_.suojausBitti);
        sana = static_cast<uint16_t>((salpa_ & ~cp) | (salpa_ & sana & cp));
      } else {
        // Only the stored bits count: the 629/675's bits 11-9 read 0 whatever
        // a file holds there.
        const uint16_t t = rivi_.konfig[k == 8 ? 1 : 0].toteutetut;
        sana = Ohjelmoi(KonfigLuettuna(k) & t, salpa_ & t, nyt, "konfiguraatiosana");
      }
      if (suojausHeti_) suojaKonfig_ = konfig_;
    }
    return;
  }
  const int alku = OhjelmaSolu(pc_) & ~(salpoja - 1);
  for (int i = 0; i < salpoja; ++i) {
    const int solu = alku + i;
    if (OhjelmaSuojattuNyt(solu)) continue;
    const uint16_t sana = salpoja > 1 ? salvat_[i] : salpa_;
    int& epäonnistuu = epäonnistumisia_[solu];
    if (epäonnistuu > 0) {
      --epäonnistuu;
      ohjelma_[solu] = kSana;
    } else {
      ohjelma_[solu] = poistaEnsin ? sana : Ohjelmoi(ohjelma_[solu], sana, nyt, "ohjelmasana");
    }
  }
}

void SiruYdin::AloitaOhjelmointi8(uint32_t nyt) {
  const Ajat& ajat = ajat_;
  const uint32_t kirjoitus = Ms(salpaData_ ? ajat.data : ajat.ohjelma);
  Tallenna();
  if (bulkKomento_ != 0) {
    const bool ohjelma = bulkKomento_ == kPoistaOhjelma;
    bulkKomento_ = 0;
    // Disabled while CP (program) or CPD (data) is on (DS39589B §2.5.1, DS39603C §2.5).
    const bool estetty = ohjelma ? OhjelmaSuojattuNyt(0) : DataSuojattuNyt();
    if (estetty) {
      Rike(nyt, "massapoisto suojatussa sirussa: ei poistoa (vain piirin poisto 0x1F)");
    } else if (ohjelma) {
      std::fill(ohjelma_.begin(), ohjelma_.end(), kSana);
      if (pc_ >= kKonfigAlku) std::fill(std::begin(tunnukset_), std::end(tunnukset_), kSana);
    } else {
      std::fill(data_.begin(), data_.end(), kTyhjäTavu);
    }
    if (rivi_.kirjoitus == Kirjoitustapa::Lohko4) {
      OdotaLoppua(nyt, Ms(ajat.bulkPoisto), kAloitaOhjelmointi);
    } else {
      AloitaAjastettuJakso(nyt, Ms(ajat.bulkPoisto));
    }
    return;
  }
  switch (rivi_.kirjoitus) {
    case Kirjoitustapa::Lohko8:
      KirjoitaPerhe(true, nyt);
      AloitaAjastettuJakso(nyt, kirjoitus);
      break;
    case Kirjoitustapa::VainOhjelmointi:
      KirjoitaPerhe(false, nyt);
      AloitaAjastettuJakso(nyt, kirjoitus);
      break;
    case Kirjoitustapa::Lohko4:
      RiviPoisto(nyt);
      OdotaLoppua(nyt, kirjoitus, kAloitaOhjelmointi);
      break;
    case Kirjoitustapa::Sana84:
      break;
  }
}

void SiruYdin::AloitaOhjelmointi18(uint32_t nyt) {
  const Ajat& ajat = ajat_;
  Tallenna();
  KirjoitaPerhe(false, nyt);
  OdotaLoppua(nyt, Ms(salpaData_ ? ajat.data : ajat.ohjelma), kVainOhjelmointi);
}

// 818/88 Begin Erase: the 32-word row of the PC, one data byte, or with the
// PC in configuration space the ID words (DS39603C §2.4.2.7).
void SiruYdin::RiviPoisto(uint32_t nyt) {
  (void)nyt;
  if (salpaData_) {
    if (!DataSuojattuNyt()) data_[pc_ & (DataKoko() - 1)] = kTyhjäTavu;
    return;
  }
  if (KonfigIndeksi(pc_) >= 0) {
    std::fill(std::begin(tunnukset_), std::end(tunnukset_), kSana);
    return;
  }
  const int alku = OhjelmaSolu(pc_) & ~31;
  for (int solu = alku; solu < alku + 32 && solu < OhjelmaKoko(); ++solu)
    if (!OhjelmaSuojattuNyt(solu)) ohjelma_[solu] = kSana;
}

void SiruYdin::BulkPoisto(int koodi, uint32_t nyt) {
  if (rivi_.kirjoitus == Kirjoitustapa::Lohko8 || rivi_.kirjoitus == Kirjoitustapa::Lohko4) {
    bulkKomento_ = koodi;  // erases at the Begin that follows
    return;
  }
  // 628A family and 629/675: self-timed at once (DS41196G §3.1, DS41191D §2.3.1.9).
  Tallenna();
  if (koodi == kPoistaOhjelma) {
    const bool dataMyös = !DataSuojattuNyt();
    std::fill(ohjelma_.begin(), ohjelma_.end(), kSana);
    konfig_ = rivi_.konfig[0].tyhjä;
    suojaKonfig_ = konfig_;
    if (pc_ >= kKonfigAlku) std::fill(std::begin(tunnukset_), std::end(tunnukset_), kSana);
    if (dataMyös) std::fill(data_.begin(), data_.end(), kTyhjäTavu);
  } else {
    std::fill(data_.begin(), data_.end(), kTyhjäTavu);
  }
  AloitaAjastettuJakso(nyt, Ms(ajat_.bulkPoisto));
}

// Chip Erase: everything, protection included; the ID words only with the PC
// in configuration space (DS39603C §2.5), and on a chip whose document is
// unclear there (Piiri::tunnuksetAina, the 87xA) only when
// AsetaPiiriPoistoTunnukset says so.
void SiruYdin::PiiriPoisto(uint32_t nyt) {
  Tallenna();
  std::fill(ohjelma_.begin(), ohjelma_.end(), kSana);
  std::fill(data_.begin(), data_.end(), kTyhjäTavu);
  const bool tunnukset = !rivi_.tunnuksetAina || piiriPoistoTunnukset_;
  if (pc_ >= kKonfigAlku && tunnukset) {
    std::fill(std::begin(tunnukset_), std::end(tunnukset_), kSana);
  }
  konfig_ = rivi_.konfig[0].tyhjä;
  konfig2_ = rivi_.konfig[1].tyhjä;
  suojaKonfig_ = konfig_;
  AloitaAjastettuJakso(nyt, Ms(ajat_.piiriPoisto));
}

}  // namespace sirutin
