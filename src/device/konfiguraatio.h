// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The configuration word: the one the write is about to send, and what a
// word means on a model, as Finnish facts.

#include <cstdint>
#include <string>
#include <vector>

#include "piirit/malli.h"
#include "state/ohjelmoija_tila.h"
#include "state/valinnat.h"

namespace sirutin {

// One fact of a decoded word: "oskillaattori", "XT".
struct Tieto {
  std::string nimi;
  std::string arvo;

  bool operator==(const Tieto&) const = default;
};

// Where the chips' documents leave code protection open (a 16F84 word whose
// protection bits are mixed, as a 16F87x word such as 0x3F31 gives; the data
// EEPROM of the 16F84; the pairs 10 and 01 of the 16F870/1/2), the programmer
// takes the reading that protects more: it warns and refuses rather than
// leave a user with a chip that cannot be written again.
inline constexpr SuojausTulkinta kVarovainenTulkinta{
    .data84Suojattu = true,
    .sekabititSuojaavat = true,
    .pari870 = SuojausTulkinta::Pari::KokoMuisti,
};

// Code protection under `sana` on `malli` in the cautious reading.
bool Suojaava(Malli malli, uint16_t sana);

// The word the write sends to 0x2007 on a chip of `piiri`: the file's when it
// gives one, else the row's base (Piiri::konfigPohja: 16F84 0x3FF0, 16F87x
// 0x3F30) with the oscillator and watchdog selections; on a chip without a
// base the erased word, which its write leaves.
int16_t KirjoitettavaKonfiguraatio(const OhjelmoijaTila& tila, const Valinnat& valinnat,
                                   const Piiri& piiri);
// The same for the first chip of the selected controller option.
int16_t KirjoitettavaKonfiguraatio(const OhjelmoijaTila& tila, const Valinnat& valinnat);

// The word decoded for `malli` (protection in the cautious reading), in this order: suojattu;
// oskillaattori, watchdog, käynnistysajastin; on the 16F87x alijännitenollaus,
// matalajänniteohjelmointi, virheenjäljitin, ohjelmakirjoitus; the raw
// protection bits (suojausbitit on the 16F84/84A, suojausparit on the 16F87x);
// ohjelmasuojaus (the protected program ranges) and datasuojaus. Values are
// "kyllä"/"ei" for a feature that is on/off.
std::vector<Tieto> KonfiguraationTiedot(Malli malli, uint16_t sana);

// What the word protects on `malli` in the cautious reading: "ohjelmamuisti
// 1F00-1FFF, datamuisti"; empty when nothing.
std::string SuojauksenKuvaus(Malli malli, uint16_t sana);

}  // namespace sirutin
