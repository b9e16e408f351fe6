#pragma once
// Whether an image fits the chip it is about to be written into. The chip
// decodes only the low bits of its address counter: a word beyond its
// program memory would land on a lower address, and the write leaves EEPROM
// bytes beyond the controller's end out. Either way the chip would not equal
// the file, so such a file is refused before the chip is touched.

#include <optional>
#include <string>

#include "state/ohjelmoija_tila.h"

namespace sirutin {

// The refusal naming the first location that `kuva` sets beyond a chip of
// `ohjelmaSanat` program words and `dataTavut` EEPROM bytes (`nimi` names the
// controller in it); nothing when the image fits.
std::optional<std::string> KuvaMuistinUlkopuolella(const OhjelmoijaTila& kuva, int ohjelmaSanat,
                                                   int dataTavut, const std::string& nimi);
// The same, and a second configuration word (0x2008) in `kuva` is outside a
// chip without one (`toinenKonfig` false: every chip but the 87/88).
std::optional<std::string> KuvaMuistinUlkopuolella(const OhjelmoijaTila& kuva, int ohjelmaSanat,
                                                   int dataTavut, const std::string& nimi,
                                                   bool toinenKonfig);

// Said before the write of a file that ended without its end-of-file record:
// it may have been cut short.
inline constexpr const char* kLoppuTietuePuuttuu =
    "Huomio: tiedostosta puuttuu loppumerkintä (end-of-file-tietue), joten se voi olla "
    "katkennut kesken. Kontrolleriin kirjoitetaan vain se, mitä tiedostossa on.";

}  // namespace sirutin
