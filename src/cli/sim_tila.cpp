#include "cli/sim_tila.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "hex/lataa.h"
#include "hex/tallenna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin::cli {

namespace {
// The configuration-area entries that hold something on a chip: the four ID
// words and the configuration word (0x2004-0x2006 are never written).
constexpr int kKonfigPaikat[] = {0, 1, 2, 3, osoite::kKonfigSana};
}  // namespace

bool LataaSirunTila(SimuloituSiru& siru, const std::string& tiedosto, Viestit& viestit) {
  std::error_code virhe;
  if (!std::filesystem::exists(tiedosto, virhe) && !virhe) return true;  // an erased chip

  // The record is large (its program image alone is 8192 entries): keep it off the stack.
  auto tila = std::make_unique<OhjelmoijaTila>();
  if (!LataaTiedosto(*tila, viestit, tiedosto)) return false;

  for (int i = 0; i < siru.OhjelmaKoko(); ++i) {
    const MuistiPaikka& paikka = tila->OhjelmaMuisti[i];
    if (paikka.Asetettu) siru.AsetaOhjelmaSana(i, static_cast<uint16_t>(paikka.Arvo) & 0x3FFF);
  }
  for (int j : kKonfigPaikat) {
    const MuistiPaikka& paikka = tila->KonfigMuisti[j];
    if (paikka.Asetettu) {
      siru.AsetaKonfigSana(osoite::kKonfigAlku + j, static_cast<uint16_t>(paikka.Arvo) & 0x3FFF);
    }
  }
  for (int h = 0; h < siru.DataKoko(); ++h) {
    const MuistiPaikka& paikka = tila->DataMuisti[h];
    if (paikka.Asetettu) siru.AsetaDataTavu(h, static_cast<uint8_t>(paikka.Arvo & 0xFF));
  }
  return true;
}

bool TallennaSirunTila(const SimuloituSiru& siru, const std::string& tiedosto, std::string* syy) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  for (int i = 0; i < siru.OhjelmaKoko(); ++i) {
    tila->OhjelmaMuisti[i] = {static_cast<int16_t>(siru.OhjelmaSana(i)), true};
  }
  for (int j : kKonfigPaikat) {
    tila->KonfigMuisti[j] = {static_cast<int16_t>(siru.KonfigSana(osoite::kKonfigAlku + j)), true};
  }
  for (int h = 0; h < siru.DataKoko(); ++h) {
    tila->DataMuisti[h] = {static_cast<int16_t>(siru.DataTavu(h)), true};
  }
  tila->OhjelmaLoppu = static_cast<int16_t>(siru.OhjelmaKoko() - 1);
  tila->DataLoppu = static_cast<int16_t>(siru.DataKoko() - 1);
  tila->DataMaara = static_cast<int16_t>(siru.DataKoko());
  return TallennaTiedosto(*tila, tiedosto, syy);
}

}  // namespace sirutin::cli
