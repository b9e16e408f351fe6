// The bulk erase procedures of the 16F84/84A and 16F87x: the command order
// each needs and what the latch and the counter say is erased. The newer
// families erase in simuloitu_perheet.cpp.

#include <algorithm>
#include <cstdio>
#include <optional>

#include "sim/simuloitu_siru.h"

namespace sirutin {

namespace {

constexpr uint16_t kSana = 0x3FFF;
constexpr uint8_t kTyhjäTavu = 0xFF;
constexpr int kKonfigAlku = 0x2000;
constexpr int kKonfigSana = 0x2007;
constexpr int kAloitaOhjelmointi = 8;
constexpr int kPoistonAlku1 = 1;   // Bulk Erase Setup1
constexpr int kPoistonAlku2 = 7;   // Bulk Erase Setup2
constexpr int kPoistaOhjelma = 9;  // Bulk Erase Program Memory, 16F84/84A
constexpr int kPoistaData = 0x0B;  // Bulk Erase Data Memory, 16F84/84A

}  // namespace

void SimuloituSiru::PoistoRike(uint32_t nyt, const char* mitä, int koodi) {
  char teksti[120];
  std::snprintf(teksti, sizeof teksti, "%s: komento 0x%02X komennon 0x%02X jälkeen", mitä,
                static_cast<unsigned>(koodi), static_cast<unsigned>(poistoKoodi_));
  Rike(nyt, teksti);
}

bool SimuloituSiru::PoistoAskel(int koodi, uint32_t nyt) {
  const Poisto vaihe = poisto_;
  poisto_ = Poisto::Ei;
  switch (vaihe) {
    case Poisto::Ei:
      break;
    case Poisto::Alku1:
      if (koodi == kPoistonAlku2) poisto_ = Poisto::Alku7;
      break;
    case Poisto::Alku7:
    case Poisto::Ohjelma9:
    case Poisto::Data0B:
      if (koodi == kAloitaOhjelmointi) {
        poistoKoodi_ = koodi;
        AloitaPoisto(nyt, vaihe);
        return true;
      }
      break;
    case Poisto::Loppu1:
      if (koodi == kPoistonAlku1) poisto_ = Poisto::Loppu7;
      break;
    case Poisto::Loppu7:
      if (koodi == kPoistonAlku2) {
        poistoKoodi_ = koodi;
        return true;  // the procedure is complete
      }
      break;
  }
  if (poisto_ != Poisto::Ei) {
    poistoKoodi_ = koodi;
    return true;
  }
  if (vaihe == Poisto::Loppu1 || vaihe == Poisto::Loppu7) {
    PoistoRike(nyt, "poistomenettely jäi kesken (puuttuu 0x01 0x07)", koodi);
  } else if (vaihe != Poisto::Ei) {
    PoistoRike(nyt, "poistomenettely väärässä järjestyksessä, ei poistoa", koodi);
  }
  poistoKoodi_ = koodi;
  // No procedure under way, or the one under way has just been broken: the
  // command may begin a new one.
  const bool f84 = MallinRyhmä(malli_) == 0;
  switch (koodi) {
    case kPoistonAlku1:
      poisto_ = Poisto::Alku1;
      return true;
    case kPoistaOhjelma:
    case kPoistaData:
      if (!f84) return false;  // not a command of the 16F87x
      poisto_ = koodi == kPoistaOhjelma ? Poisto::Ohjelma9 : Poisto::Data0B;
      return true;
    case kPoistonAlku2:
      if (vaihe == Poisto::Ei) Rike(nyt, "komento 0x07 ilman komentoa 0x01: ei poistoa");
      return true;
    case kAloitaOhjelmointi:
      return vaihe != Poisto::Ei;  // a broken procedure's 8 writes nothing
    default:
      return false;
  }
}

// Begin Erase/Programming at the end of a procedure's first half: what the
// latch and the counter say is erased.
void SimuloituSiru::AloitaPoisto(uint32_t nyt, Poisto vaihe) {
  const bool f84 = MallinRyhmä(malli_) == 0;
  const bool ohjelmaSalpa = !salpaData_ && salpa_ == kSana;
  const bool dataSalpa = salpaData_ && salpa_ == kTyhjäTavu;
  std::optional<Poistettava> mitä;
  switch (vaihe) {
    case Poisto::Alku7:
      if (ohjelmaSalpa && pc_ == kKonfigSana) {
        mitä = Poistettava::Kaikki;
      } else if (!f84 && dataSalpa) {
        mitä = Poistettava::Data;
      } else if (!f84 && ohjelmaSalpa && pc_ < kKonfigAlku) {
        mitä = Poistettava::Ohjelma;
      }
      break;
    case Poisto::Ohjelma9:
      if (ohjelmaSalpa) mitä = Poistettava::Ohjelma;
      break;
    case Poisto::Data0B:
      if (dataSalpa) mitä = Poistettava::Data;
      break;
    default:
      break;
  }
  if (!mitä) {
    char teksti[120];
    std::snprintf(teksti, sizeof teksti,
                  "poistomenettely ei sovi salpaan (%s 0x%04X) ja osoitteeseen: ei poistoa",
                  salpaData_ ? "data" : "ohjelma", static_cast<unsigned>(salpa_));
    Rike(nyt, teksti);
    return;
  }
  ennenPoistoa_.ohjelma = ohjelma_;
  std::copy(std::begin(tunnukset_), std::end(tunnukset_), std::begin(ennenPoistoa_.tunnukset));
  ennenPoistoa_.konfig = konfig_;
  ennenPoistoa_.suojaKonfig = suojaKonfig_;
  ennenPoistoa_.data = data_;
  Poista(*mitä);
  Jakso jakso;
  jakso.olemassa = true;
  jakso.alku = nyt;
  jakso.kesto = poistoaika_;
  jakso.kohde = Kohde::Poisto;
  jakso_ = jakso;
  if (vaihe == Poisto::Alku7) poisto_ = Poisto::Loppu1;
}

// Protected locations keep their contents except in an erase of the whole
// chip, which also lifts the protection at once.
void SimuloituSiru::Poista(Poistettava mitä) {
  switch (mitä) {
    case Poistettava::Ohjelma:
      for (int solu = 0; solu < OhjelmaKoko(); ++solu)
        if (!OhjelmaSuojattuNyt(solu)) ohjelma_[solu] = kSana;
      break;
    case Poistettava::Data:
      if (!DataSuojattuNyt()) std::fill(data_.begin(), data_.end(), kTyhjäTavu);
      break;
    case Poistettava::Kaikki:
      std::fill(ohjelma_.begin(), ohjelma_.end(), kSana);
      std::fill(data_.begin(), data_.end(), kTyhjäTavu);
      std::fill(std::begin(tunnukset_), std::end(tunnukset_), kSana);
      konfig_ = suojaKonfig_ = kSana;
      break;
  }
}

}  // namespace sirutin
