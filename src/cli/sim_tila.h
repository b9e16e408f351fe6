#pragma once
// The simulated chip's state file: the whole chip as an Intel HEX file (every
// program word of the model, the ID words, the configuration word, every
// EEPROM byte), written and read by the same writer and loader as the user's
// files, so that one run can write the chip and a later one read it back.

#include <string>

#include "sim/simuloitu_siru.h"
#include "state/viestit.h"

namespace sirutin::cli {

// Puts the words of `tiedosto` into the chip. A missing file is an erased
// chip and leaves it as it is. An unreadable or invalid file gets the loader's
// message through `viestit` and false. Words beyond the model's memories are
// ignored.
bool LataaSirunTila(SimuloituSiru& siru, const std::string& tiedosto, Viestit& viestit);

// Writes the whole chip to `tiedosto`, replacing it atomically. False with
// the system's cause in `syy` when the file cannot be written.
bool TallennaSirunTila(const SimuloituSiru& siru, const std::string& tiedosto, std::string* syy);

}  // namespace sirutin::cli
