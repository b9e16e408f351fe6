// SPDX-License-Identifier: GPL-3.0-or-later
// The bulk erase procedures of the 16F84/84A and 16F87x: the command order
// each needs and what the latch and the counter say is erased.

#include "sim/simuloitu_poisto.h"

#include <cstdio>

#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

std::string Poistomenettely::Rike(const char* mitä, int koodi) const {
  char teksti[120];
  std::snprintf(teksti, sizeof teksti, "%s: komento 0x%02X komennon 0x%02X jälkeen", mitä,
                static_cast<unsigned>(koodi), static_cast<unsigned>(koodi_));
  return teksti;
}

Poistomenettely::Askel Poistomenettely::Seuraava(int koodi, const Salpa& salpa) {
  Askel askel;
  const Vaihe vaihe = vaihe_;
  vaihe_ = Vaihe::Ei;
  switch (vaihe) {
    case Vaihe::Ei:
      break;
    case Vaihe::Alku1:
      if (koodi == kPoistonAlku2) vaihe_ = Vaihe::Alku7;
      break;
    case Vaihe::Alku7:
    case Vaihe::Ohjelma9:
    case Vaihe::Data0B:
      if (koodi == kAloitaOhjelmointi) {
        koodi_ = koodi;
        askel.otettu = true;
        askel.poista = MitäPoistetaan(vaihe, salpa);
        if (!askel.poista) {
          char teksti[120];
          std::snprintf(teksti, sizeof teksti,
                        "poistomenettely ei sovi salpaan (%s 0x%04X) ja osoitteeseen: ei poistoa",
                        salpa.data ? "data" : "ohjelma", static_cast<unsigned>(salpa.arvo));
          askel.rike = teksti;
        } else if (vaihe == Vaihe::Alku7) {
          vaihe_ = Vaihe::Loppu1;
        }
        return askel;
      }
      break;
    case Vaihe::Loppu1:
      if (koodi == kPoistonAlku1) vaihe_ = Vaihe::Loppu7;
      break;
    case Vaihe::Loppu7:
      if (koodi == kPoistonAlku2) {
        koodi_ = koodi;
        askel.otettu = true;  // the procedure is complete
        return askel;
      }
      break;
  }
  if (vaihe_ != Vaihe::Ei) {
    koodi_ = koodi;
    askel.otettu = true;
    return askel;
  }
  if (vaihe == Vaihe::Loppu1 || vaihe == Vaihe::Loppu7) {
    askel.rike = Rike("poistomenettely jäi kesken (puuttuu 0x01 0x07)", koodi);
  } else if (vaihe != Vaihe::Ei) {
    askel.rike = Rike("poistomenettely väärässä järjestyksessä, ei poistoa", koodi);
  }
  koodi_ = koodi;
  // No procedure under way, or the one under way has just been broken: the
  // command may begin a new one.
  switch (koodi) {
    case kPoistonAlku1:
      vaihe_ = Vaihe::Alku1;
      askel.otettu = true;
      break;
    case kPoistaOhjelma:
    case kPoistaData:
      if (!omat_) break;  // not a command of the 16F87x, whose only procedure is 1 7
      vaihe_ = koodi == kPoistaOhjelma ? Vaihe::Ohjelma9 : Vaihe::Data0B;
      askel.otettu = true;
      break;
    case kPoistonAlku2:
      if (vaihe == Vaihe::Ei) askel.rike = "komento 0x07 ilman komentoa 0x01: ei poistoa";
      askel.otettu = true;
      break;
    case kAloitaOhjelmointi:
      askel.otettu = vaihe != Vaihe::Ei;  // a broken procedure's 8 writes nothing
      break;
    default:
      break;
  }
  return askel;
}

// Begin Erase/Programming at the end of a procedure's first half: what the
// latch and the counter say is erased.
std::optional<Poistomenettely::Poistettava> Poistomenettely::MitäPoistetaan(
    Vaihe vaihe, const Salpa& salpa) const {
  const bool ohjelmaSalpa = !salpa.data && salpa.arvo == kSana;
  const bool dataSalpa = salpa.data && salpa.arvo == kTyhjäTavu;
  switch (vaihe) {
    case Vaihe::Alku7:
      if (ohjelmaSalpa && salpa.pc == kKonfigSana) return Poistettava::Kaikki;
      if (!omat_ && dataSalpa) return Poistettava::Data;
      if (!omat_ && ohjelmaSalpa && salpa.pc < kKonfigAlku) return Poistettava::Ohjelma;
      break;
    case Vaihe::Ohjelma9:
      if (ohjelmaSalpa) return Poistettava::Ohjelma;
      break;
    case Vaihe::Data0B:
      if (dataSalpa) return Poistettava::Data;
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::string Poistomenettely::ResetinRike() const {
  if (vaihe_ == Vaihe::Ei) return {};
  const bool loppu = vaihe_ == Vaihe::Loppu1 || vaihe_ == Vaihe::Loppu7;
  return loppu ? "poistomenettely jäi kesken: reset ennen komentoja 0x01 ja 0x07"
               : "poistomenettely keskeytyi resetillä: ei poistoa";
}

void Poistomenettely::Unohda() {
  vaihe_ = Vaihe::Ei;
  koodi_ = 0;
}

}  // namespace sirutin
