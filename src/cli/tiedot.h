// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a loaded HEX image holds, as "nimi: arvo" lines for `sirutin-cli tiedot`.

#include <string>
#include <vector>

#include "piirit/piirit.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin::cli {

// The facts in a fixed order: ohjelmaloppu, datamaara and tavumaara in
// decimal; id (four words, "-" for one the file does not give) and
// konfiguraatio in upper-case hexadecimal, "konfiguraatio 2" only when the
// file gives an 87/88's second word; then the used ranges and, when the
// file gives a configuration word, what it means for `piiri` (oscillator,
// watchdog, MCLR pin) and whose bit meanings were used: `piiri`'s, or with
// none named the families that share the 16F84's layout.
std::vector<std::string> KuvanTiedot(const OhjelmoijaTila& tila, const Piiri* piiri = nullptr);

}  // namespace sirutin::cli
