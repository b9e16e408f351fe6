// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the simulated chip's state file. The first byte picks the
// model, the rest is the file.
//
// A refused file leaves the chip erased, with one message that names the
// file. A taken file is in the chip word for word, and the chip's own state
// text loads into a fresh chip of the model to the same text again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "cli/sim_tila.h"
#include "hex/lataa.h"
#include "link/kello.h"
#include "piirit/malli.h"
#include "sim/simuloitu_siru.h"
#include "state/ohjelmoija_tila.h"
#include "varmista.h"

namespace {

using namespace sirutin;
using fuzz::Kirjaaja;

constexpr Malli kMallit[] = {Malli::PIC16F84,  Malli::PIC16F84A, Malli::PIC16F870,
                             Malli::PIC16F871, Malli::PIC16F872, Malli::PIC16F873,
                             Malli::PIC16F874, Malli::PIC16F876, Malli::PIC16F877};

const std::string kNimi = "tila.hex";

bool Lataa(SimuloituSiru& siru, const std::string& teksti, Kirjaaja& viestit) {
  std::istringstream virta(teksti);
  return cli::LataaSirunTilaVirrasta(siru, virta, kNimi, viestit);
}

// The file as the plain loader reads it, for comparison with the chip.
std::unique_ptr<OhjelmoijaTila> Kuva(const std::string& teksti) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  Kirjaaja viestit;
  std::istringstream virta(teksti);
  Lataustiedot tiedot;
  VARMISTA(LataaVirrasta(*tila, viestit, virta, kNimi, &tiedot));
  VARMISTA(tiedot.loppuTietue);
  return tila;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t mallinNumero = data[0] % std::size(kMallit);
  const Malli malli = kMallit[mallinNumero];
  const std::string teksti(reinterpret_cast<const char*>(data) + 1, size - 1);

  TestiKello kello;
  auto siru = std::make_unique<SimuloituSiru>(malli, kello);
  // An erased chip's text, once per model.
  static std::string tyhjät[std::size(kMallit)];
  std::string& tyhjä = tyhjät[mallinNumero];
  if (tyhjä.empty()) tyhjä = cli::SirunTilaTeksti(*siru);
  Kirjaaja viestit;
  const bool otettu = Lataa(*siru, teksti, viestit);
  VARMISTA(otettu == viestit.viestit.empty());
  VARMISTA(viestit.viestit.size() <= 1);
  if (!otettu) {
    VARMISTA(viestit.viestit.front().rfind("Simuloidun sirun tilatiedosto " + kNimi, 0) == 0);
    VARMISTA(cli::SirunTilaTeksti(*siru) == tyhjä);
    return 0;
  }

  // Everything the file gives is in the chip, as it was given.
  const auto kuva = Kuva(teksti);
  for (int i = 0; i < osoite::kOhjelmaKoko; ++i) {
    const MuistiPaikka& p = kuva->OhjelmaMuisti[i];
    if (!p.Asetettu) continue;
    VARMISTA(i < siru->OhjelmaKoko());
    VARMISTA(siru->OhjelmaSana(i) == p.Arvo);
  }
  for (int j = 0; j < osoite::kKonfigKoko; ++j) {
    const MuistiPaikka& p = kuva->KonfigMuisti[j];
    if (!p.Asetettu) continue;
    VARMISTA(j < 4 || j == osoite::kKonfigSana);
    // Bits that are not implemented read as 1.
    const uint16_t ykköset = j == osoite::kKonfigSana ? MallinKonfigYkköset(malli) : 0;
    VARMISTA(siru->KonfigSana(osoite::kKonfigAlku + j) == (p.Arvo | ykköset));
  }
  for (int h = 0; h < osoite::kDataKoko; ++h) {
    const MuistiPaikka& p = kuva->DataMuisti[h];
    if (!p.Asetettu) continue;
    VARMISTA(h < siru->DataKoko());
    VARMISTA(siru->DataTavu(h) == p.Arvo);
  }

  // The chip's own state file gives the same chip back.
  const std::string tallennettu = cli::SirunTilaTeksti(*siru);
  auto toinen = std::make_unique<SimuloituSiru>(malli, kello);
  Kirjaaja toisenViestit;
  VARMISTA(Lataa(*toinen, tallennettu, toisenViestit));
  VARMISTA(cli::SirunTilaTeksti(*toinen) == tallennettu);
  return 0;
}
