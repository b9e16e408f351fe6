// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files sirutin-cli loads: the user's HEX file, and the simulated chip's
// state file. The state file is the whole chip as an Intel HEX file (every
// program word of the model, the ID words, the configuration word, every
// EEPROM byte), written and read by the same writer and loader as the user's
// files, so that one run can write the chip and a later one read it back.

#include <istream>
#include <string>

#include "hex/lataa.h"

#include "sim/simuloitu_siru.h"
#include "state/ohjelmoija_tila.h"
#include "state/viestit.h"

namespace sirutin::cli {

// Loads the user's HEX file as the window does, with the window's messages.
// When the file cannot be opened or read, the message gets the system's
// cause on a line of its own ("Syy: ..."), as a refused port's message does.
// `tiedot`, when given, gets what the load tells beyond its result.
bool LataaHexTiedosto(OhjelmoijaTila& tila, Viestit& viestit, const std::string& tiedosto,
                      Lataustiedot* tiedot = nullptr);

// Puts the words of `tiedosto` into the chip. A missing file is an erased
// chip and leaves it as it is. A file that would not give the chip back
// whole is refused with a message that names it, and the chip is left as it
// was: a file that cannot be read or is not valid HEX, one without its
// end-of-file record (cut short), one with locations the model does not have
// (a larger model's file) or with a word wider than 14 bits.
bool LataaSirunTila(SimuloituSiru& siru, const std::string& tiedosto, Viestit& viestit);

// The same for the contents of a state file; `tiedosto` names it in messages.
bool LataaSirunTilaVirrasta(SimuloituSiru& siru, std::istream& virta, const std::string& tiedosto,
                            Viestit& viestit);

// The state file's text for the chip as it is now.
std::string SirunTilaTeksti(const SimuloituSiru& siru);

// Writes the whole chip to `tiedosto`, replacing it atomically. False with
// the system's cause in `syy` when the file cannot be written.
bool TallennaSirunTila(const SimuloituSiru& siru, const std::string& tiedosto, std::string* syy);

}  // namespace sirutin::cli
