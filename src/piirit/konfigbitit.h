// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a configuration word means for the running chip: its oscillator, its
// watchdog and, where the chip has one, its MCLR pin. Read from the row's bit
// layout, so one word can mean different things on different chips.

#include <cstdint>
#include <string>
#include <vector>

#include "piirit/piirit.h"

namespace sirutin {

// "LP", "XT", "HS", "RC" on the 16F84/87x; on the chips with FOSC2 also
// "EC", "sisäinen", "sisäinen + CLKOUT" and "RC + CLKOUT".
std::string OskillaattorinNimi(const Piiri& piiri, uint16_t sana);
bool VahtikoiraPäällä(const Piiri& piiri, uint16_t sana);

// "nimi: arvo" lines: "oskillaattori: ...", "watchdog: kyllä|ei" and, on a
// chip with an MCLRE bit, "mclr: nollaus|tulonasta".
std::vector<std::string> KonfiguraationMerkitys(const Piiri& piiri, uint16_t sana);

// The families whose oscillator and watchdog bits sit where the 16F84's do,
// in the table's order: a word from a file that names no chip can be read
// for them alone.
std::vector<std::string> PerheetSamoinBitein();

}  // namespace sirutin
