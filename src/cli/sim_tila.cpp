// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sim_tila.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "hex/lataa.h"
#include "hex/tallenna.h"
#include "piirit/malli.h"

namespace sirutin::cli {

namespace {

// The configuration-area entries that hold something on a chip: the four ID
// words and the configuration word (0x2004-0x2006 are never written), and
// on the 87/88 its second configuration word.
std::vector<int> KonfigPaikat(Malli malli) {
  std::vector<int> paikat{0, 1, 2, 3, osoite::kKonfigSana};
  if (MallillaToinenKonfig(malli)) paikat.push_back(osoite::kToinenKonfig);
  return paikat;
}
constexpr int kSana = 0x3FFF;

// Keeps the loader's one message, for the caller to add to it.
class Talteen final : public Viestit {
 public:
  void Virheviesti(const std::string& viesti) override { this->viesti = viesti; }
  std::string viesti;
};

std::string SyynKanssa(std::string viesti, const std::string& syy) {
  if (!syy.empty()) viesti += "\nSyy: " + syy;
  return viesti;
}

std::string Tilatiedosto(const std::string& tiedosto) {
  return "Simuloidun sirun tilatiedosto " + tiedosto;
}

std::string Heksana(int luku, int numeroita) {
  char teksti[16];
  std::snprintf(teksti, sizeof teksti, "%0*X", numeroita, static_cast<unsigned>(luku));
  return teksti;
}

// Why the loaded file cannot be taken as this chip, or nothing.
std::optional<std::string> Vika(const OhjelmoijaTila& tila, const Lataustiedot& tiedot,
                                const SimuloituSiru& siru, const std::string& tiedosto) {
  // The writer always ends with the end-of-file record: a file without one
  // was cut short, and taking it would erase the rest of the chip.
  if (!tiedot.loppuTietue) {
    return Tilatiedosto(tiedosto) + " on vajaa: loppumerkintä :00000001FF puuttuu";
  }
  const std::string eiSovi =
      Tilatiedosto(tiedosto) + " ei sovi malliin " + MallinNimi(siru.malli()) + ": siinä on ";
  for (int i = siru.OhjelmaKoko(); i < osoite::kOhjelmaKoko; ++i) {
    if (tila.OhjelmaMuisti[i].Asetettu) {
      return eiSovi + "ohjelmasana osoitteessa " + Heksana(i, 4) + ", jota mallissa ei ole";
    }
  }
  for (int h = siru.DataKoko(); h < osoite::kDataKoko; ++h) {
    if (tila.DataMuisti[h].Asetettu) {
      return eiSovi + "EEPROM-tavu osoitteessa " + Heksana(h, 2) + ", jota mallissa ei ole";
    }
  }
  for (int j = 4; j < osoite::kKonfigPaikat; ++j) {
    if (j == osoite::kKonfigSana ||
        (j == osoite::kToinenKonfig && MallillaToinenKonfig(siru.malli())))
      continue;
    if (tila.KonfigMuisti[j].Asetettu) {
      return eiSovi + "sana osoitteessa " + Heksana(osoite::kKonfigAlku + j, 4) +
             ", jota siru ei säilytä";
    }
  }
  // A chip word has 14 bits; a wider one would come back cut.
  const auto liianLeveä = [&](int osoite,
                              const MuistiPaikka& paikka) -> std::optional<std::string> {
    if (!paikka.Asetettu || paikka.Arvo <= kSana) return std::nullopt;
    return Tilatiedosto(tiedosto) + ": sana " + Heksana(paikka.Arvo, 4) + " osoitteessa " +
           Heksana(osoite, 4) + " ei mahdu 14 bittiin";
  };
  for (int i = 0; i < siru.OhjelmaKoko(); ++i) {
    if (auto vika = liianLeveä(i, tila.OhjelmaMuisti[i])) return vika;
  }
  for (int j : KonfigPaikat(siru.malli())) {
    if (auto vika = liianLeveä(osoite::kKonfigAlku + j, tila.KonfigMuisti[j])) return vika;
  }
  return std::nullopt;
}

// The checks, then the words into the chip: a refused file changes nothing.
bool Siirrä(const OhjelmoijaTila& tila, const Lataustiedot& tiedot, SimuloituSiru& siru,
            const std::string& tiedosto, Viestit& viestit) {
  if (auto vika = Vika(tila, tiedot, siru, tiedosto)) {
    viestit.Virheviesti(*vika);
    return false;
  }
  for (int i = 0; i < siru.OhjelmaKoko(); ++i) {
    const MuistiPaikka& paikka = tila.OhjelmaMuisti[i];
    if (paikka.Asetettu) siru.AsetaOhjelmaSana(i, static_cast<uint16_t>(paikka.Arvo));
  }
  for (int j : KonfigPaikat(siru.malli())) {
    const MuistiPaikka& paikka = tila.KonfigMuisti[j];
    if (paikka.Asetettu) {
      siru.AsetaKonfigSana(osoite::kKonfigAlku + j, static_cast<uint16_t>(paikka.Arvo));
    }
  }
  for (int h = 0; h < siru.DataKoko(); ++h) {
    const MuistiPaikka& paikka = tila.DataMuisti[h];
    if (paikka.Asetettu) siru.AsetaDataTavu(h, static_cast<uint8_t>(paikka.Arvo & 0xFF));
  }
  return true;
}

// A loader's failure as the state file's own: which file, and the cause.
bool Hylätty(const std::string& tiedosto, const Talteen& talteen, const Lataustiedot& tiedot,
             Viestit& viestit) {
  viestit.Virheviesti(SyynKanssa(Tilatiedosto(tiedosto) + ": " + talteen.viesti, tiedot.syy));
  return false;
}

std::unique_ptr<OhjelmoijaTila> SirunKuva(const SimuloituSiru& siru) {
  // The record is large (its program image alone is 8192 entries): keep it off the stack.
  auto tila = std::make_unique<OhjelmoijaTila>();
  for (int i = 0; i < siru.OhjelmaKoko(); ++i) {
    tila->OhjelmaMuisti[i] = {static_cast<int16_t>(siru.OhjelmaSana(i)), true};
  }
  for (int j : KonfigPaikat(siru.malli())) {
    tila->KonfigMuisti[j] = {static_cast<int16_t>(siru.KonfigSana(osoite::kKonfigAlku + j)), true};
  }
  for (int h = 0; h < siru.DataKoko(); ++h) {
    tila->DataMuisti[h] = {static_cast<int16_t>(siru.DataTavu(h)), true};
  }
  tila->OhjelmaLoppu = static_cast<int16_t>(siru.OhjelmaKoko() - 1);
  tila->DataLoppu = static_cast<int16_t>(siru.DataKoko() - 1);
  tila->DataMaara = static_cast<int16_t>(siru.DataKoko());
  return tila;
}

}  // namespace

bool LataaHexTiedosto(OhjelmoijaTila& tila, Viestit& viestit, const std::string& tiedosto,
                      Lataustiedot* tiedot) {
  Talteen talteen;
  Lataustiedot omat;
  Lataustiedot& t = tiedot != nullptr ? *tiedot : omat;
  if (LataaTiedosto(tila, talteen, tiedosto, &t)) return true;
  viestit.Virheviesti(SyynKanssa(talteen.viesti, t.syy));
  return false;
}

bool LataaSirunTila(SimuloituSiru& siru, const std::string& tiedosto, Viestit& viestit) {
  std::error_code virhe;
  if (!std::filesystem::exists(tiedosto, virhe) && !virhe) return true;  // an erased chip

  auto tila = std::make_unique<OhjelmoijaTila>();
  Talteen talteen;
  Lataustiedot tiedot;
  if (!LataaTiedosto(*tila, talteen, tiedosto, &tiedot)) {
    return Hylätty(tiedosto, talteen, tiedot, viestit);
  }
  return Siirrä(*tila, tiedot, siru, tiedosto, viestit);
}

bool LataaSirunTilaVirrasta(SimuloituSiru& siru, std::istream& virta, const std::string& tiedosto,
                            Viestit& viestit) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  Talteen talteen;
  Lataustiedot tiedot;
  if (!LataaVirrasta(*tila, talteen, virta, tiedosto, &tiedot)) {
    return Hylätty(tiedosto, talteen, tiedot, viestit);
  }
  return Siirrä(*tila, tiedot, siru, tiedosto, viestit);
}

std::string SirunTilaTeksti(const SimuloituSiru& siru) {
  return HexTeksti(*SirunKuva(siru));
}

bool TallennaSirunTila(const SimuloituSiru& siru, const std::string& tiedosto, std::string* syy) {
  return TallennaTiedosto(*SirunKuva(siru), tiedosto, syy);
}

}  // namespace sirutin::cli
