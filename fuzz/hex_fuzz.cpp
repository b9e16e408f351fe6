// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the HEX loader on any bytes, then the writer's round trip.
//
// The loader must give one known message or none, keep every stored value in
// the form the images promise and count OhjelmaLoppu and DataMaara right.
// Whatever it stored, the writer's text of it must load back without a
// message to the same images (within what the writer writes) and write the
// same text again: save -> load -> save.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "hex/lataa.h"
#include "hex/tallenna.h"
#include "state/ohjelmoija_tila.h"
#include "varmista.h"

namespace {

using namespace sirutin;
using fuzz::Kirjaaja;

struct Lataus {
  std::unique_ptr<OhjelmoijaTila> tila = std::make_unique<OhjelmoijaTila>();
  Kirjaaja viestit;
  Lataustiedot tiedot;
  bool tulos = false;
};

// Loads into `lataus`, which is kept from run to run: the load clears
// everything it fills.
Lataus& Lataa(Lataus& lataus, const std::string& teksti) {
  lataus.viestit.viestit.clear();
  std::istringstream virta(teksti);
  lataus.tulos = LataaVirrasta(*lataus.tila, lataus.viestit, virta, "fuzz.hex", &lataus.tiedot);
  return lataus;
}

EI_KATTAVUUTTA bool Samat(const MuistiPaikka& a, const MuistiPaikka& b) {
  return a.Arvo == b.Arvo && a.Asetettu == b.Asetettu;
}

EI_KATTAVUUTTA void TarkistaLataus(const Lataus& lataus) {
  const OhjelmoijaTila& tila = *lataus.tila;
  VARMISTA(lataus.tulos == lataus.viestit.viestit.empty());
  VARMISTA(lataus.viestit.viestit.size() <= 1);
  if (!lataus.tulos) {
    const std::string& viesti = lataus.viestit.viestit.front();
    VARMISTA(viesti == kVirheellinenMuoto || viesti == kVirheellinenSumma);
    VARMISTA(!lataus.tiedot.loppuTietue);
  }
  VARMISTA(lataus.tiedot.syy.empty());  // a string stream never fails to read
  // Records after the end record are told only of a file that has one.
  VARMISTA(lataus.tiedot.loppuTietue || !lataus.tiedot.tietueitaLopunJälkeen);

  int korkein = 0;
  for (int i = 0; i < osoite::kOhjelmaKoko; ++i) {
    const MuistiPaikka& p = tila.OhjelmaMuisti[i];
    VARMISTA(p.Arvo >= 0);  // no word above 0x7FFF is ever stored
    VARMISTA(p.Asetettu || p.Arvo == 0);
    if (p.Asetettu) korkein = i;
  }
  VARMISTA(tila.OhjelmaLoppu == korkein);
  for (const MuistiPaikka& p : tila.KonfigMuisti) {
    VARMISTA(p.Arvo >= 0);
    VARMISTA(p.Asetettu || p.Arvo == 0);
  }
  int dataa = 0;
  for (const MuistiPaikka& p : tila.DataMuisti) {
    VARMISTA(p.Arvo >= 0 && p.Arvo <= 0xFF);  // the low byte alone
    VARMISTA(p.Asetettu || p.Arvo == 0);
    if (p.Asetettu) ++dataa;
  }
  // Repeats count too, so the count is at least the entries set.
  VARMISTA(tila.DataMaara >= dataa);
  VARMISTA((tila.DataMaara == 0) == (dataa == 0));
}

// What the writer wrote of `tila` came back as `luettu`.
EI_KATTAVUUTTA void TarkistaKierros(const OhjelmoijaTila& tila, const OhjelmoijaTila& luettu) {
  // Every used program word is written, and nothing else.
  for (int i = 0; i < osoite::kOhjelmaKoko; ++i) {
    VARMISTA(Samat(luettu.OhjelmaMuisti[i], tila.OhjelmaMuisti[i]));
  }
  VARMISTA(luettu.OhjelmaLoppu == tila.OhjelmaLoppu);
  // The ID words and the configuration word are written set or not.
  for (int j = 0; j < osoite::kKonfigKoko; ++j) {
    const bool kirjoitetaan = j < 4 || j == osoite::kKonfigSana;
    VARMISTA(luettu.KonfigMuisti[j].Asetettu == kirjoitetaan);
    if (kirjoitetaan) VARMISTA(luettu.KonfigMuisti[j].Arvo == tila.KonfigMuisti[j].Arvo);
  }
  // The 87/88's second configuration word only when set.
  VARMISTA(
      Samat(luettu.KonfigMuisti[osoite::kToinenKonfig], tila.KonfigMuisti[osoite::kToinenKonfig]));
  // Every data byte up to DataLoppu, set or not.
  for (int h = 0; h < osoite::kDataKoko; ++h) {
    const bool kirjoitetaan = h <= tila.DataLoppu;
    VARMISTA(luettu.DataMuisti[h].Asetettu == kirjoitetaan);
    if (kirjoitetaan) VARMISTA(luettu.DataMuisti[h].Arvo == tila.DataMuisti[h].Arvo);
  }
  VARMISTA(luettu.DataMaara == tila.DataLoppu + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept from run to run: two image sets are large to clear and allocate anew.
  static Lataus ensimmäinen;
  static Lataus toinen;
  const std::string teksti(reinterpret_cast<const char*>(data), size);
  TarkistaLataus(Lataa(ensimmäinen, teksti));

  // The controller table's data ends (64, 128 or 256 bytes), picked by the input.
  constexpr int16_t kDataLoput[] = {63, 127, 255};
  OhjelmoijaTila& tila = *ensimmäinen.tila;
  tila.DataLoppu = kDataLoput[size % 3];
  const std::string tallennettu = HexTeksti(tila);

  Lataa(toinen, tallennettu);
  VARMISTA(toinen.tulos);
  VARMISTA(toinen.tiedot.loppuTietue && !toinen.tiedot.tietueitaLopunJälkeen);
  TarkistaLataus(toinen);
  TarkistaKierros(tila, *toinen.tila);

  toinen.tila->DataLoppu = tila.DataLoppu;
  VARMISTA(HexTeksti(*toinen.tila) == tallennettu);
  return 0;
}
