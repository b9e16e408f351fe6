// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's look at the chip in the socket before it writes or reads: the
// chip is identified with a reset of its own, and a chip that does not belong
// to the selected controller option, a code-protected chip and one that
// answers only zeros are refused before anything is written or read. A chip
// that names itself is then written by its own procedure and waits (a
// 16F877A in "16F876/7" by its 8-word blocks); one of a size no option has
// (a 16F628A, a 12F675) is written or read as itself when the user says so.

#include <optional>
#include <string>

#include "device/lue.h"
#include "link/kello.h"
#include "link/portti.h"
#include "piirit/malli.h"
#include "state/ikkuna.h"

namespace sirutin {

enum class IkkunanTyö { Kirjoitus, Luku };

struct IkkunanSiru {
  bool sallittu = false;
  // The chip's own model when its words name it (a 16F84 with a
  // configuration word but no device ID included); else the job goes by the
  // option as it always did.
  std::optional<Malli> malli;
  std::string viesti;  // for a refusal, Finnish: what was found and what to do
  // A chip that named itself and has no option of its size: the question
  // whether to write or read it as that chip (Finnish); the job goes on only
  // on a yes.
  std::optional<std::string> kysymys;
};

// Identifies the chip on the open port `portti` for `työ` with the
// controller option `ryhmä` selected. A chip of a size no option has is not
// refused for the option: it is allowed with a question (IkkunanSiru::kysymys). Epäonnistui when
// the port failed (its message has been shown) and Keskeytetty on an abort; else Valmis with the
// decision in `siru`.
LuvunTulos TarkistaIkkunanSiru(Portti& portti, Kello& kello, int16_t porttiNumero, Ikkuna& ikkuna,
                               int ryhmä, IkkunanTyö työ, IkkunanSiru& siru);

// The warning before writing configuration word `sana` into `malli` when it
// lets the chip run its own code whenever it has power (MCLRE = 0 with the
// internal oscillator): this programmer keeps Vdd on, so its reset may never
// get such a chip into programming mode again. Nothing for any other word.
std::optional<std::string> LukitusVaroitus(Malli malli, uint16_t sana);

}  // namespace sirutin
