// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps of a write and a read that the window and sirutin-cli share once
// the chip is decided (Sirunvalinta): the configuration word the write sends
// and what is said of it, the warnings before the write, and the read of a
// whole chip by its own sizes.

#include <cstdint>
#include <optional>
#include <string>

#include "device/lue.h"
#include "link/linkki.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"
#include "state/valinnat.h"
#include "tyo/sirunvalinta.h"

namespace sirutin {

// Whether the write forms the chip's configuration word from the oscillator
// and watchdog selections when the file gives none (the 16F84/84A and
// 16F870-877 write); every other chip's word is then left erased.
bool SanaValinnoista(Malli malli);

// The configuration word the write of `kuva` sends to the chip: the file's,
// else the one formed from the selections; nothing when the word is left
// erased.
std::optional<uint16_t> KirjoitettavaSana(const OhjelmoijaTila& kuva, const Valinnat& valinnat,
                                          const Sirunvalinta& valinta);

// For a file without a configuration word written onto a chip whose word is
// left erased: the note that says so and what the erased word means on the
// chip (oscillator, watchdog, reset pin, low-voltage programming). Else nothing.
std::optional<std::string> TyhjäSanaHuomio(const OhjelmoijaTila& kuva, const Sirunvalinta& valinta);

// The refusal of sirutin-cli's --oskillaattori and --watchdog on a chip whose
// word they do not describe.
std::string ValinnatEivätKuvaaSanaa(const Sirunvalinta& valinta);

// When the word about to be written turns code protection on: the warning.
std::optional<std::string> SuojausVaroitus(const OhjelmoijaTila& kuva, const Valinnat& valinnat,
                                           const Sirunvalinta& valinta);
// When the word about to be written lets the chip run its own code whenever
// it has power (MCLRE = 0 with the internal oscillator): the warning, which
// the window asks about and sirutin-cli refuses without --salli-lukitus.
std::optional<std::string> LukitusVaroitus(const OhjelmoijaTila& kuva, const Valinnat& valinnat,
                                           const Sirunvalinta& valinta);

// Reads the whole chip of `malli` (or only its configuration word) after a
// reset of its own, with the progress shown through `ikkuna`. A failed port's
// message names `toiminto`.
LuvunTulos LueKokonaan(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, Malli malli,
                       bool vainKonfiguraatio, const std::string& toiminto = "Luku");

// The whole chip read into `tila` as a file saves it: its ends set to the
// chip's sizes.
void KokoSiruLuettu(OhjelmoijaTila& tila, Malli malli);

}  // namespace sirutin
