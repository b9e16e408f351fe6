// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one state record of the programmer: the three memory images, the limits
// of the selected controller and the counters the subsystems hand to each other.

#include <array>
#include <cstdint>
#include <string>

#include "piirit/piirit.h"
#include "state/valinnat.h"

namespace sirutin {

// One image entry. A cleared entry is {0, false}.
struct MuistiPaikka {
  int16_t Arvo = 0;       // the location's value
  bool Asetettu = false;  // holds a value from a file or from a controller
};

// Address map: controller word addresses and their images.
namespace osoite {
constexpr int kOhjelmaKoko = 8192;   // OhjelmaMuisti: words 0x0000-0x1FFF
constexpr int kKonfigKoko = 8;       // 0x2000-0x2007: what every chip has, a read walks past
constexpr int kKonfigPaikat = 9;     // KonfigMuisti: words 0x2000-0x2008
constexpr int kDataKoko = 256;       // DataMuisti: words 0x2100-0x21FF
constexpr int kKonfigAlku = 0x2000;  // ID words 0x2000-0x2003, configuration word 0x2007
constexpr int kKonfigSana = 7;       // KonfigMuisti entry of the configuration word
constexpr int kToinenKonfig = 8;     // KonfigMuisti entry of the 87/88's second word (0x2008)
constexpr int kDataAlku = 0x2100;    // EEPROM byte n is word 0x2100 + n
}  // namespace osoite

struct OhjelmoijaTila {
  bool Keskeytys = false;  // abort requested (set by the progress window's button)
  std::array<MuistiPaikka, osoite::kOhjelmaKoko> OhjelmaMuisti{};
  std::array<MuistiPaikka, osoite::kKonfigPaikat> KonfigMuisti{};
  std::array<MuistiPaikka, osoite::kDataKoko> DataMuisti{};
  int16_t OhjelmaLoppu = 0;  // last program address of interest
  int16_t DataMaara = 0;     // data EEPROM values in the image
  int16_t DataLoppu = 0;     // last data EEPROM address of the selected controller
  // The bytes figure shown after a load. Kept in 32 bits so that a file with
  // tens of thousands of data words still shows its true figure.
  int32_t TavuMaara = 0;
  // 1-4 = COM1-COM4, 0 = none; 5 and up the devices the window lists after them.
  int16_t PorttiNumero = 0;
  std::string OletusPolku;    // folder the file dialogs open in
  int16_t OskValinta = 0;     // index of the selected oscillator option
  int16_t McuValinta = 0;     // index of the selected controller option
  bool DataTila = false;      // LueSana reads data memory (true) or program memory
  int16_t PalkkiLaskuri = 0;  // progress steps done
  int16_t PalkkiMaksimi = 0;  // progress steps expected
};

// The memory limits of one controller option.
struct MuistiRajat {
  int16_t OhjelmaLoppu;
  int16_t DataLoppu;
};
// Options 0-3: 16F84, 16F870/1/2, 16F873/4, 16F876/7, from the option rows.
constexpr std::array<MuistiRajat, kRyhmät.size()> kRajat = [] {
  std::array<MuistiRajat, kRyhmät.size()> rajat{};
  for (size_t i = 0; i < kRyhmät.size(); ++i)
    rajat[i] = {kRyhmät[i].ohjelmaLoppu, kRyhmät[i].dataLoppu};
  return rajat;
}();

// The row of the first selected controller option; with none selected, the
// option a first start selects.
const KontrolleriRyhmä& ValittuRyhmä(const Valinnat& valinnat);

// Sets OhjelmaLoppu and DataLoppu from the first selected controller option;
// with none selected both keep their values.
void LaskeMuistit(OhjelmoijaTila& tila, const Valinnat& valinnat);

// Clears every entry of the three images; no other field changes.
void TyhjennäPuskurit(OhjelmoijaTila& tila);

}  // namespace sirutin
