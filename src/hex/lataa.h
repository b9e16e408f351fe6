// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Intel HEX loader: reads the 8-bit merged HEX form of 14-bit controllers
// (16-bit byte addresses, every word as two bytes, low byte first) into the
// three images of the state record.

#include <istream>
#include <string>

#include "state/ohjelmoija_tila.h"
#include "state/viestit.h"

namespace sirutin {

inline constexpr const char* kVirheellinenMuoto = "Virheellinen tiedostomuoto";
inline constexpr const char* kVirheellinenSumma = "Virheellinen tarkistussumma tiedostossa";

// "Tiedostoa <tiedosto> ei löydy": the file could not be opened or read.
std::string EiLöydyViesti(const std::string& tiedosto);
// "Tiedosto <tiedosto> ei ole tavallinen tiedosto": a FIFO, a device or a
// socket, refused before it is opened (opening a FIFO waits for a writer).
std::string EiTavallinenViesti(const std::string& tiedosto);

// What a load tells beyond its result and its message, for a caller that
// wants more than the window shows.
struct Lataustiedot {
  // The system's cause when the file could not be opened or read ("Is a
  // directory", "Permission denied", "Input/output error"); empty otherwise.
  std::string syy;
  // The end-of-file record was reached (not merely the end of the file).
  bool loppuTietue = false;
  // Records that carry data follow the end-of-file record (before the first
  // line that is no record): the load left them out.
  bool tietueitaLopunJälkeen = false;
};

// Clears the images, OhjelmaLoppu and DataMaara, then reads the file record by
// record up to the end-of-file record or the end of the file. On a failure
// shows one message through Virheviesti and returns false; what was stored
// before the failing line (and, for a bad checksum, the line's own words)
// stays in the images. Changes only the images, OhjelmaLoppu and DataMaara.
// Anything but a regular file is refused before it is opened.
bool LataaTiedosto(OhjelmoijaTila& tila, Viestit& viestit, const std::string& tiedosto,
                   Lataustiedot* tiedot = nullptr);

// The same for an open stream (read in binary: the loader finds the line ends
// itself). `tiedosto` names the source in the message shown when reading fails.
bool LataaVirrasta(OhjelmoijaTila& tila, Viestit& viestit, std::istream& virta,
                   const std::string& tiedosto = {}, Lataustiedot* tiedot = nullptr);

}  // namespace sirutin
