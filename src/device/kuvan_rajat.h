// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether an image fits the chip it is about to be written into. The chip
// decodes only the low bits of its address counter: a word beyond its
// program memory would land on a lower address, and the write leaves EEPROM
// bytes beyond the controller's end out. Either way the chip would not equal
// the file, so such a file is refused before the chip is touched.

#include <optional>
#include <string>

#include "piirit/piirit.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

// The last sentence of a refusal: what is not done with the file, and why.
inline constexpr const char* kEiKirjoiteta =
    "Tiedostoa ei kirjoiteta, koska kontrolleri ei voisi olla sen kaltainen.";
inline constexpr const char* kEiVerrata =
    "Tiedostoa ei verrata, koska kontrollerissa ei ole kaikkia sen paikkoja: vertailu ei "
    "kertoisi niistä mitään.";

// The refusal naming the first location that `kuva` sets beyond a chip of
// `ohjelmaSanat` program words and `dataTavut` EEPROM bytes (`nimi` names the
// controller in it), ending with `seuraus`; nothing when the image fits.
std::optional<std::string> KuvaMuistinUlkopuolella(const OhjelmoijaTila& kuva, int ohjelmaSanat,
                                                   int dataTavut, const std::string& nimi,
                                                   const char* seuraus = kEiKirjoiteta);
// The same, and a second configuration word (0x2008) in `kuva` is outside a
// chip without one (`toinenKonfig` false: every chip but the 87/88).
std::optional<std::string> KuvaMuistinUlkopuolella(const OhjelmoijaTila& kuva, int ohjelmaSanat,
                                                   int dataTavut, const std::string& nimi,
                                                   bool toinenKonfig,
                                                   const char* seuraus = kEiKirjoiteta);

// A file that sets no location at all (0 bytes, only an end-of-file record,
// or records outside every memory) would write only a configuration word
// built from the options, and compare as equal to any chip: it is refused.
inline constexpr const char* kTyhjäTiedosto =
    "Tiedostossa ei ole yhtään datatietuetta (ohjelmasanaa, ID-sanaa, konfiguraatiosanaa tai "
    "datamuistin tavua), joten siinä ei ole mitään kirjoitettavaa eikä verrattavaa.";
bool KuvaTyhjä(const OhjelmoijaTila& kuva);

// Said of a file whose data records go on after its end-of-file record: the
// loader stops at that record, so they are left out.
inline constexpr const char* kTietueitaLopunJälkeen =
    "Huomio: tiedostossa on datatietueita loppumerkinnän (end-of-file-tietue) jälkeen. Niitä "
    "ei käytetä: kontrolleriin kirjoitetaan ja sitä verrataan vain loppumerkintää edeltävien "
    "tietueiden mukaan.";

// When `kuva` sets the program word where `piiri` keeps its factory
// calibration (the OSCCAL word of a 629/675 or 630/676), the note that says
// it is left `mitenJätetään` ("kirjoittamatta", "vertaamatta") and why; else
// nothing.
std::optional<std::string> KalibrointisanaTiedostossa(const OhjelmoijaTila& kuva,
                                                      const Piiri& piiri,
                                                      const std::string& mitenJätetään);

// Said before the write of a file that ended without its end-of-file record:
// it may have been cut short.
inline constexpr const char* kLoppuTietuePuuttuu =
    "Huomio: tiedostosta puuttuu loppumerkintä (end-of-file-tietue), joten se voi olla "
    "katkennut kesken. Kontrolleriin kirjoitetaan vain se, mitä tiedostossa on.";

}  // namespace sirutin
