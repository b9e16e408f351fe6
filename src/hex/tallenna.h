// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Intel HEX writer: the images as the loader reads them back. Program
// records for the runs of used words (cut at unset words and at aligned
// blocks of 8), the configuration-area records, the data records and the
// end-of-file record; upper-case digits, CR LF after every line.

#include <cstdint>
#include <string>

#include "state/ohjelmoija_tila.h"

namespace sirutin {

// Writes the images to `tiedosto`. The text goes to a temporary file in the
// same folder, is flushed to disk and only then renamed over the target, so a
// failure never leaves a half-written file where the target stood (an
// existing target stays as it was). `tiedosto` is UTF-8 on every system.
// Returns false when the file cannot be created or written; `syy`, when
// given, then gets the system's cause in UTF-8.
bool TallennaTiedosto(const OhjelmoijaTila& tila, const std::string& tiedosto,
                      std::string* syy = nullptr);

// The whole file as text.
std::string HexTeksti(const OhjelmoijaTila& tila);

// One program record of `määrä` words (1-8) from word address `alku`.
void Tiedostoon(const OhjelmoijaTila& tila, int määrä, int alku, std::string& kahva);
// The ID-word record and the configuration-word record, set or not; the
// record of the second configuration word (0x2008) when it is set.
void TallennaKonfig(const OhjelmoijaTila& tila, std::string& kahva);
// One record of 8 data bytes for every k = 0, 8, 16, ... up to DataLoppu.
void TallennaData(const OhjelmoijaTila& tila, std::string& kahva);

// The lowest used program word address from `i` up to OhjelmaLoppu, or -1.
int Seuraava(const OhjelmoijaTila& tila, int i);
// The length of the run of used words from `alku` (used itself), never past
// the end of the aligned block of 8 words that holds it: 1 .. 8 - alku % 8.
int Peräkkäin(const OhjelmoijaTila& tila, int alku);

// Two upper-case hexadecimal digits of the low byte, of bits 8-15, and the
// Intel HEX checksum of a record whose byte sum is `luku`. Any int is taken:
// only the byte in question counts.
std::string AlaTavu(int luku);
std::string YläTavu(int luku);
std::string TarkistusSumma(int luku);

}  // namespace sirutin
