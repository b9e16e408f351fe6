// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Questions about one chip, answered from its row in piirit.h: memory sizes,
// the device ID word, the typical erase+write time, the bulk erase time, the
// configuration bits that are not implemented and what code protection
// covers. Pure functions of the model (and the configuration word), for the
// programmer's own code and the simulated chip alike.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "piirit/piirit.h"

namespace sirutin {

// The families of the table in its order, each once ("16F84/84A",
// "16F870–877", ...): what the help, the manual pages, the README and the
// package's texts name.
std::vector<std::string> Perheet();

// A row's name ("16F84", "16F877A", "12F675" ...), letters in either case.
std::optional<Malli> MalliNimestä(std::string_view nimi);
std::string MallinNimi(Malli malli);
int MallinOhjelmaKoko(Malli malli);  // program words: 1024, 2048, 4096 or 8192
int MallinDataKoko(Malli malli);     // data EEPROM bytes: 64, 128 or 256
// The chip has a second configuration word at 0x2008 (the 87/88).
bool MallillaToinenKonfig(Malli malli);
// The controller option of the model's size: 16F84/84A 0, 16F870/1/2 1,
// 16F873/4 and 873A/874A 2, 16F876/7 and 876A/877A 3; -1 for a chip of a
// size no option has.
int MallinRyhmä(Malli malli);
// The word at 0x2006 with revision 0. The 16F84 has no device ID and reads
// an unprogrammed 0x3FFF there.
uint16_t MallinLaiteTunnus(Malli malli);
// Typical program write in milliseconds, rounded up: 16F84 10, 16F84A and
// 16F87x 4.
uint32_t MallinOhjelmointiaika(Malli malli);
// Configuration word (0x2007) bits that are not implemented and read as 1:
// bit 10 on the 16F87x, none on the 16F84/84A (all 14 bits stored there).
uint16_t MallinKonfigYkköset(Malli malli);

// The word at 0x2006 of a chip with revision `revisio` (the row's revision
// bits; higher bits are dropped). The 16F84 reads 0x3FFF whatever the revision.
uint16_t LaiteTunnusRevisiolla(Malli malli, int revisio);
// The model whose device ID the word at 0x2006 carries, whatever the revision
// (bits 4-0, or 3-0 on the chips with a four-bit revision, whose IDs all have
// bit 4 clear). None for 0x3FFF, 0 and every word no model has: a blank 16F84,
// a missing chip and an unknown one cannot be told apart by this word.
std::optional<Malli> MalliLaiteTunnuksesta(uint16_t sana);
// The table's chip without a device ID (the 16F84): the one a chip that reads
// 0x3FFF there, but holds other non-blank words, is taken for.
Malli MalliIlmanLaiteTunnusta();
// The wait after the Begin Erase/Programming Cycle of a bulk erase, in
// milliseconds, the documents' longest: 10 on the 16F84/84A, 8 on the 16F87x.
uint32_t MallinPoistoaika(Malli malli);
// The wait the programmer gives a word's erase+write cycle, in milliseconds
// (Piiri::polttoviive): 20 on the 16F84/84A (twice its typical 10), 5 on the
// 16F87x (typical 4), the longest word or byte write on the other families.
uint32_t MallinPolttoviive(Malli malli);
// The longest of the waits above over every model: for a chip that has not
// named itself, which must get a wait that is long enough whatever it is.
uint32_t PisinPoistoaika();
uint32_t PisinPolttoviive();

// Where the chips' documents leave code protection open, the reading chosen.
struct SuojausTulkinta {
  // The 16F84's code protection covers its data EEPROM too (the 16F84A's
  // always does).
  bool data84Suojattu = true;
  // 16F84/84A code protection bits 13-4 neither all 1 nor all 0: true
  // (default) protects as all 0 does, false protects nothing. The documents
  // ask for every copy of a protection setting to be given the same value and
  // leave a mixed field undefined; a 16F87x word written to a 16F84 (0x3F31:
  // XT, power-up timer on, brown-out and low-voltage programming off) is the
  // usual way to get one. Taking it as protected is the reading that never
  // tells a user a chip is safe to write when it may not be.
  bool sekabititSuojaavat = true;
  // 16F870/1/2 pairs 10 and 01, which those chips do not define. The
  // default is the stricter reading.
  enum class Pari {
    KokoMuisti,  // as 00: the whole program memory
    EiMitään,    // as 11: nothing
    Yläosa       // as on the larger chips: 10 the top 256 words, 01 the top half
  } pari870 = Pari::KokoMuisti;
};

// Program word `osoite` (low bits only, as the chip decodes them) reads 0 and
// ignores writes under configuration word `konfig`. 16F84/84A: code
// protection bits 13-4 (see SuojausTulkinta for mixed values). 16F87x: the
// pairs CP1:CP0 in bits 13-12 and 5-4, each protecting on its own (a word is
// protected when either pair covers it): 11 nothing, 00 everything, 10 the top
// 256 words and 01 the top half of a 16F873-877 (16F870/1/2: SuojausTulkinta).
// The newer chips: one CP bit (13, or 7 on the 629/675) protects every word,
// except the OSCCAL word of the 629/675, which stays readable (DS41191D §4.0).
bool OhjelmaSuojattu(Malli malli, uint16_t konfig, int osoite,
                     const SuojausTulkinta& tulkinta = {});
// The data EEPROM reads 0 and ignores writes under `konfig`: CPD (bit 8) = 0
// on the 16F87x and the newer chips; 16F84A whenever its program memory is protected; 16F84 the
// same if SuojausTulkinta::data84Suojattu.
bool DataSuojattu(Malli malli, uint16_t konfig, const SuojausTulkinta& tulkinta = {});
// Any program word or the data EEPROM protected: the chip is code-protected.
bool SuojausPäällä(Malli malli, uint16_t konfig, const SuojausTulkinta& tulkinta = {});

// Configuration word 0x2007 (and on the 87/88 0x2008) `konfig` lets the chip
// run its own code whenever it has power: MCLRE = 0 with the internal
// oscillator. The zero-byte reset of this programmer, which keeps Vdd on, may
// then never get it into programming mode again.
bool OmaKoodiKäy(Malli malli, uint16_t konfig);

}  // namespace sirutin
