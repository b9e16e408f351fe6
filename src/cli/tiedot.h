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
// file gives a configuration word, the word decoded for `piiri` as
// `tunnista` decodes it, or with none named its oscillator and watchdog as
// the families that share the 16F84's layout read them; last, whose bit
// meanings were used.
std::vector<std::string> KuvanTiedot(const OhjelmoijaTila& tila, const Piiri* piiri = nullptr);

}  // namespace sirutin::cli
