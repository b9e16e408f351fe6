// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/kuvan_rajat.h"

#include <cstdio>

namespace sirutin {

namespace {

// Checks an image against the size of a chip and words the refusals and notes shown to the user.
// The size checks look only at places marked as set, program memory first, then EEPROM, then the
// second configuration word, and report the first one that does not fit. An empty optional means
// there is nothing to report.
constexpr int kDatanOsoite = 0x2100;  // EEPROM byte 0 in the images' address map

std::string Heksa(int arvo) {
  char puskuri[8];
  std::snprintf(puskuri, sizeof puskuri, "%04X", static_cast<unsigned>(arvo));
  return puskuri;
}

std::string Viesti(const std::string& paikka, int osoite, const std::string& nimi,
                   const std::string& muisti, int alku, int loppu, const char* seuraus) {
  // Both ends of the range are printed inclusive, so callers pass the last valid address and not
  // the size.
  return "Tiedostossa on " + paikka + " osoitteessa " + Heksa(osoite) + ", mutta " + nimi + ":n " +
         muisti + " on " + Heksa(alku) + "-" + Heksa(loppu) + ". " + seuraus;
}

template <typename Kuva>
bool JokinAsetettu(const Kuva& kuva) {
  for (const MuistiPaikka& paikka : kuva) {
    if (paikka.Asetettu) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> KuvaMuistinUlkopuolella(const OhjelmoijaTila& kuva, int ohjelmaSanat,
                                                   int dataTavut, const std::string& nimi,
                                                   const char* seuraus) {
  // Starts at the first address the chip lacks: with 1024 words that is 0x0400, and the message
  // gives the range 0000-03FF. An image array no longer than the chip leaves nothing to scan.
  for (int a = ohjelmaSanat; a < static_cast<int>(kuva.OhjelmaMuisti.size()); ++a) {
    if (kuva.OhjelmaMuisti[a].Asetettu) {
      return Viesti("sana", a, nimi, "ohjelmamuisti", 0, ohjelmaSanat - 1, seuraus);
    }
  }
  for (int h = dataTavut; h < static_cast<int>(kuva.DataMuisti.size()); ++h) {
    if (kuva.DataMuisti[h].Asetettu) {
      // The index becomes an address in the file's map: byte 128 on a chip of 128 bytes is
      // reported at 2180, outside 2100-217F.
      return Viesti("data-EEPROMin tavu", kDatanOsoite + h, nimi, "data-EEPROM", kDatanOsoite,
                    kDatanOsoite + dataTavut - 1, seuraus);
    }
  }
  return std::nullopt;
}

std::optional<std::string> KuvaMuistinUlkopuolella(const OhjelmoijaTila& kuva, int ohjelmaSanat,
                                                   int dataTavut, const std::string& nimi,
                                                   bool toinenKonfig, const char* seuraus) {
  // Passing `seuraus` as the fifth argument picks the overload without the flag, since an exact
  // pointer match beats a conversion to bool.
  if (auto viesti = KuvaMuistinUlkopuolella(kuva, ohjelmaSanat, dataTavut, nimi, seuraus)) {
    return viesti;
  }
  if (!toinenKonfig && kuva.KonfigMuisti[osoite::kToinenKonfig].Asetettu) {
    const int paikka = osoite::kKonfigAlku + osoite::kToinenKonfig;
    return "Tiedostossa on toinen konfiguraatiosana osoitteessa " + Heksa(paikka) + ", mutta " +
           nimi + ":ssa sitä ei ole (vain 16F87/88:ssa on). " + seuraus;
  }
  return std::nullopt;
}

bool KuvaTyhjä(const OhjelmoijaTila& kuva) {
  // The set flag decides, not the value, so a file holding a single word equal to erased memory is
  // not empty.
  return !JokinAsetettu(kuva.OhjelmaMuisti) && !JokinAsetettu(kuva.KonfigMuisti) &&
         !JokinAsetettu(kuva.DataMuisti);
}

std::optional<std::string> KalibrointisanaTiedostossa(const OhjelmoijaTila& kuva,
                                                      const Piiri& piiri,
                                                      const std::string& mitenJätetään) {
  // The sign is tested first because a negative `oscCal` marks a chip without a calibration word
  // and must not be used as an index.
  if (piiri.oscCal < 0 || !kuva.OhjelmaMuisti[piiri.oscCal].Asetettu) return std::nullopt;
  return "Huomio: tiedoston sana osoitteessa " + Heksa(piiri.oscCal) + " jätetään " +
         mitenJätetään + ": " + piiri.nimi + ":n osoitteessa " + Heksa(piiri.oscCal) +
         " on tehtaan oskillaattorin kalibrointisana (OSCCAL), joka on kontrollerin oma eikä "
         "tiedoston.";
}

}  // namespace sirutin
