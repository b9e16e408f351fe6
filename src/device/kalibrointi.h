// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The factory calibration of a 629/675 (630/676) kept through a write or an
// erase: taken before the first erase (the chip's own words, or the values
// the user gives for a chip that has lost them), and written back and
// verified on every way out of the job once an erase may have reached the
// chip. The write and the erase share this one mechanism; only their
// successful ends put the words in by themselves (the write in its pass, the
// erase here too).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/perhe.h"
#include "piirit/piirit.h"
#include "state/ikkuna.h"

namespace sirutin {

// What a job on a chip with a factory calibration is given from outside.
struct KalibroinninValinnat {
  // The values to keep instead of the chip's own: for a chip whose OSCCAL is
  // no longer a RETLW (sirutin-cli --kalibrointi).
  std::optional<Kalibrointi> annettu;
  // Told the words read from the chip, before anything is erased.
  std::function<void(const Kalibrointi& luettu)> luettu;
  // Told when the write-back begins (true) and ends (false): a stop request
  // that comes meanwhile must wait for its end.
  std::function<void(bool käynnissä)> palautusKäynnissä;
};

// The values a job keeps, taken before its first erase: the given ones, else
// the chip's own when OSCCAL is a RETLW. nullopt when the job must not go on,
// with the message shown (an OSCCAL that is not a RETLW, a failed port; the
// port's names `toiminto`, the job that reads them).
std::optional<Kalibrointi> OtaKalibrointi(PerheLinkki& p, Ikkuna& ikkuna,
                                          const KalibroinninValinnat& valinnat,
                                          const std::string& toiminto);

// How a write-back ended.
enum class Palautus {
  Ehjä,           // the chip held both already
  Kirjoitettu,    // written back and verified
  EiYhteyttä,     // the port could not be opened again or failed again
  EiVarmistunut,  // written (after a new erase, too) but read back otherwise
};

// Writes OSCCAL and the band-gap bits back into a chip that may have been
// erased, and verifies them. A port that has failed is closed and opened
// again first. Each word is read in one session and written (program only:
// bits from 1 to 0) when it differs; a word that would need a bit from 0 to
// 1, or does not verify, has the whole chip erased and both words written
// once more. Looks at no stop request: the caller says through
// `valinnat.palautusKäynnissä` that it runs. Shows no message.
Palautus PalautaKalibrointi(PerheLinkki& p, const Kalibrointi& k,
                            const KalibroinninValinnat& valinnat);

// True when the write-back left the chip without its calibration.
constexpr bool Menetetty(Palautus palautus) {
  return palautus == Palautus::EiYhteyttä || palautus == Palautus::EiVarmistunut;
}

// The band-gap bits as tunnista and --kalibrointi show them: the field's
// value (bits 13-12 of a 629/675 as 0-3).
int BandGapLukuna(const Piiri& piiri, uint16_t bitit);
uint16_t BandGapBiteiksi(const Piiri& piiri, int luku);

// "OSCCAL 3454, band-gap 2".
std::string KalibrointiTeksti(const Piiri& piiri, const Kalibrointi& k);
// "3454:2", as --kalibrointi takes it.
std::string KalibrointiArvo(const Piiri& piiri, const Kalibrointi& k);

// The refusal of a chip whose OSCCAL word, read into `luettu`, is not a RETLW.
Virhe EiRetlwVirhe(const Piiri& piiri, const Kalibrointi& luettu);
// The calibration was erased and could not be written back (`palautus`, one
// that Menetetty, tells why): both values, and how to write them back later.
Virhe KalibrointiMenetetty(const Piiri& piiri, const Kalibrointi& k, Palautus palautus);

}  // namespace sirutin
