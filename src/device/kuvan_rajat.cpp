#include "device/kuvan_rajat.h"

#include <cstdio>

namespace sirutin {

namespace {

constexpr int kDatanOsoite = 0x2100;  // EEPROM byte 0 in the images' address map

std::string Heksa(int arvo) {
  char puskuri[8];
  std::snprintf(puskuri, sizeof puskuri, "%04X", static_cast<unsigned>(arvo));
  return puskuri;
}

std::string Viesti(const std::string& paikka, int osoite, const std::string& nimi,
                   const std::string& muisti, int alku, int loppu) {
  return "Tiedostossa on " + paikka + " osoitteessa " + Heksa(osoite) + ", mutta " + nimi + ":n " +
         muisti + " on " + Heksa(alku) + "-" + Heksa(loppu) +
         ". Tiedostoa ei kirjoiteta, koska kontrolleri ei voisi olla sen kaltainen.";
}

}  // namespace

std::optional<std::string> KuvaMuistinUlkopuolella(const OhjelmoijaTila& kuva, int ohjelmaSanat,
                                                   int dataTavut, const std::string& nimi) {
  for (int a = ohjelmaSanat; a < static_cast<int>(kuva.OhjelmaMuisti.size()); ++a) {
    if (kuva.OhjelmaMuisti[a].Asetettu) {
      return Viesti("sana", a, nimi, "ohjelmamuisti", 0, ohjelmaSanat - 1);
    }
  }
  for (int h = dataTavut; h < static_cast<int>(kuva.DataMuisti.size()); ++h) {
    if (kuva.DataMuisti[h].Asetettu) {
      return Viesti("data-EEPROMin tavu", kDatanOsoite + h, nimi, "data-EEPROM", kDatanOsoite,
                    kDatanOsoite + dataTavut - 1);
    }
  }
  return std::nullopt;
}

std::optional<std::string> KuvaMuistinUlkopuolella(const OhjelmoijaTila& kuva, int ohjelmaSanat,
                                                   int dataTavut, const std::string& nimi,
                                                   bool toinenKonfig) {
  if (auto viesti = KuvaMuistinUlkopuolella(kuva, ohjelmaSanat, dataTavut, nimi)) return viesti;
  if (!toinenKonfig && kuva.KonfigMuisti[osoite::kToinenKonfig].Asetettu) {
    const int paikka = osoite::kKonfigAlku + osoite::kToinenKonfig;
    return "Tiedostossa on toinen konfiguraatiosana osoitteessa " + Heksa(paikka) + ", mutta " +
           nimi +
           ":ssa sitä ei ole (vain 16F87/88:ssa on). Tiedostoa ei kirjoiteta, koska "
           "kontrolleri ei voisi olla sen kaltainen.";
  }
  return std::nullopt;
}

}  // namespace sirutin
