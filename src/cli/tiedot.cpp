// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tiedot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "device/konfiguraatio.h"

namespace sirutin::cli {

namespace {

std::string Heksa(int arvo, int numeroita) {
  char puskuri[8];
  std::snprintf(puskuri, sizeof puskuri, "%0*X", numeroita, static_cast<unsigned>(arvo));
  return puskuri;
}

// A word as four upper-case digits: the loader keeps at most 0x7FFF, and the
// cast keeps a stray negative value from printing as eight digits.
std::string Sana(int16_t arvo) {
  return Heksa(static_cast<uint16_t>(arvo), 4);
}

// The runs of set entries, "0000-01FF, 0400" style; "-" when none is set.
template <size_t N>
std::string Alueet(const std::array<MuistiPaikka, N>& kuva, int numeroita) {
  std::string tulos;
  size_t i = 0;
  while (i < N) {
    if (!kuva[i].Asetettu) {
      ++i;
      continue;
    }
    size_t loppu = i;
    while (loppu + 1 < N && kuva[loppu + 1].Asetettu) ++loppu;
    if (!tulos.empty()) tulos += ", ";
    tulos += Heksa(static_cast<int>(i), numeroita);
    if (loppu > i) tulos += "-" + Heksa(static_cast<int>(loppu), numeroita);
    i = loppu + 1;
  }
  return tulos.empty() ? "-" : tulos;
}

// The oscillator and watchdog lines of the word decoded for `piiri`.
std::vector<Tieto> OskillaattoriJaVahtikoira(const Piiri& piiri, uint16_t sana) {
  std::vector<Tieto> tiedot;
  for (Tieto& t : KonfiguraationTiedot(piiri.malli, sana)) {
    if (t.nimi == "oskillaattori" || t.nimi == "watchdog") tiedot.push_back(std::move(t));
  }
  return tiedot;
}

// The families whose oscillator and watchdog bits read as the 16F84's: every
// setting of the low five bits (where FOSC2 and the watchdog move on the
// other families) decodes alike. Read from the one decoder, so the list
// follows the table.
std::vector<std::string> PerheetSamoinBitein() {
  std::vector<std::string> perheet;
  for (const Piiri& p : kPiirit) {
    bool samat = true;
    for (uint16_t alaosa = 0; alaosa < 32 && samat; ++alaosa) {
      const uint16_t sana = static_cast<uint16_t>(0x3FE0 | alaosa);
      samat = OskillaattoriJaVahtikoira(p, sana) == OskillaattoriJaVahtikoira(kPiirit.front(), sana);
    }
    if (samat && std::find(perheet.begin(), perheet.end(), p.perhe) == perheet.end()) {
      perheet.emplace_back(p.perhe);
    }
  }
  return perheet;
}

}  // namespace

std::vector<std::string> KuvanTiedot(const OhjelmoijaTila& tila, const Piiri* piiri) {
  std::vector<std::string> rivit;
  rivit.push_back("ohjelmaloppu: " + std::to_string(tila.OhjelmaLoppu));
  rivit.push_back("datamaara: " + std::to_string(tila.DataMaara));
  // The window's figure, formed in 32 bits: OhjelmaLoppu + DataMaara + 9.
  const int32_t tavut = static_cast<int32_t>(tila.OhjelmaLoppu) + tila.DataMaara + 9;
  rivit.push_back("tavumaara: " + std::to_string(tavut));

  std::string id;
  for (int j = 0; j < 4; ++j) {
    if (j > 0) id += ' ';
    const MuistiPaikka& paikka = tila.KonfigMuisti[j];
    id += paikka.Asetettu ? Sana(paikka.Arvo) : "-";
  }
  rivit.push_back("id: " + id);

  const MuistiPaikka& konfig = tila.KonfigMuisti[osoite::kKonfigSana];
  rivit.push_back("konfiguraatio: " + (konfig.Asetettu ? Sana(konfig.Arvo) : std::string("-")));
  // Only a file for the 87/88 has a second configuration word.
  const MuistiPaikka& toinen = tila.KonfigMuisti[osoite::kToinenKonfig];
  if (toinen.Asetettu) rivit.push_back("konfiguraatio 2: " + Sana(toinen.Arvo));

  int sanoja = 0;
  for (const auto& paikka : tila.OhjelmaMuisti) sanoja += paikka.Asetettu ? 1 : 0;
  rivit.push_back("ohjelmasanat: " + std::to_string(sanoja));
  rivit.push_back("ohjelma-alueet: " + Alueet(tila.OhjelmaMuisti, 4));
  rivit.push_back("data-alueet: " + Alueet(tila.DataMuisti, 2));

  if (konfig.Asetettu) {
    const uint16_t sana = static_cast<uint16_t>(konfig.Arvo);
    if (piiri != nullptr) {
      for (const Tieto& t : KonfiguraationTiedot(piiri->malli, sana)) {
        rivit.push_back(t.nimi + ": " + t.arvo);
      }
      rivit.push_back(std::string("bittien merkitys: ") + piiri->nimi);
    } else {
      // The file does not say which chip it is for, and the bits mean
      // different things on different families: read the oscillator and the
      // watchdog as the families that share the 16F84's layout would.
      for (const Tieto& t : OskillaattoriJaVahtikoira(kPiirit.front(), sana)) {
        rivit.push_back(t.nimi + ": " + t.arvo);
      }
      std::string perheet;
      for (const auto& perhe : PerheetSamoinBitein()) perheet += (perheet.empty() ? "" : ", ") + perhe;
      rivit.push_back("bittien merkitys: " + perheet + " (muille anna --kontrolleri)");
    }
  }
  return rivit;
}

}  // namespace sirutin::cli
