// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts of the write and read sequences that carry figures.

#include <string>

#include "link/linkki.h"
#include "state/viestit.h"

namespace sirutin {

// "1F" and "31" for address 31: upper-case hexadecimal without leading zeros, and decimal.
std::string HeksaJaDesimaali(int osoite);

// "0A3F" for 0xA3F: a word or address in four upper-case hexadecimal digits.
std::string Heksa4(int arvo);

// The port stopped answering in the middle of a transfer (a pulled USB adapter).
// `toiminto` is "Ohjelmointi" or "Luku"; `syy` is the system's own text.
std::string PorttiVikaantuiViesti(const std::string& toiminto, const std::string& syy);

// A failed line operation: the port is closed so that the next operation
// opens it afresh (and says so plainly if it is still gone), and the message
// with the system's cause is shown.
void IlmoitaPorttiVika(Linkki& linkki, Viestit& viestit, const std::string& toiminto);

}  // namespace sirutin
