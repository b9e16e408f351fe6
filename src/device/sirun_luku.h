// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads chosen locations of the chip into the images without the read
// command's window handling: the identification, the comparison with a file
// and the blank check. The walk is the read command's own: after the reset the
// counter is 0, Load Configuration takes it to 0x2000, and Increment Address
// moves it on, past 0x2007 (or an 87/88's 0x2008) to 0x2800, whose low bits
// are EEPROM address 0.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/lue.h"
#include "link/linkki.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

// The fixed line-operation costs of the link, for counting a sequence's line
// operations without a port that counts them.
namespace linjaoperaatiot {
constexpr long kKomento = 18;  // six clocks of three line writes
constexpr long kSana = 48;     // sixteen clocks
constexpr long kLuku = 47;     // after its command: DTR off, sixteen clocks, fourteen samples
}  // namespace linjaoperaatiot

// Which locations a read takes. Each walk ends at its last chosen location.
struct Lukualue {
  std::vector<bool> ohjelma;                         // program word a when ohjelma[a]
  std::array<bool, osoite::kKonfigPaikat> konfig{};  // 0x2000 + j when konfig[j]
  std::vector<bool> data;                            // EEPROM byte h when data[h]

  // Every program word and EEPROM byte of a chip of these sizes, the ID words
  // and the configuration word; with `toinenKonfig` the 87/88's second one.
  static Lukualue KokoSiru(int ohjelmaSanat, int dataTavut, bool toinenKonfig = false);
  // The ID words, the device ID (0x2006) and the configuration word.
  static Lukualue Tunnisteet();
  static Lukualue Konfiguraatiosana();
  // What an image sets: program words up to its OhjelmaLoppu, the ID words
  // and the configuration word(s), EEPROM bytes up to `dataLoppu`.
  static Lukualue Kuvasta(const OhjelmoijaTila& kuva, int dataLoppu);
};

// Resets the chip into programming mode (opening the port if needed) and
// waits until the reset byte has left the line. False when the port cannot be
// opened or takes no byte: Resetoi has shown its message, and the port is
// closed (its failure told; the next job opens it afresh).
bool AloitaOhjelmointitila(Linkki& linkki);
// The same reset on a port the caller has opened, showing no message: for a
// step that tells its own outcome (the calibration's write-back, which tries
// again). False when the port takes no byte.
bool AloitaOhjelmointitilaHiljaa(Linkki& linkki);

// Load Configuration with the erased word (it only fills the latch: nothing
// is programmed) and Increment Address on to the configuration word, 0x2007.
void KonfigSanaan(Linkki& linkki);

// Reads the locations of `alue` into the images of `tila` (cleared first; an
// entry read is set, unmasked as the chip returned it) from a chip that
// AloitaOhjelmointitila has just put at address 0. After every location the
// link is looked at for a failed line and `tila.Keskeytys` for an abort. With
// `edistyminen` the progress figures go to `ikkuna`. A failed port's message
// names `toiminto`, the job the read is part of.
LuvunTulos LueAlue(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Lukualue& alue,
                   bool edistyminen, const std::string& toiminto = toiminnot::kLuku);

// The line operations LueAlue sends for `alue`.
long AlueenOperaatiot(const Lukualue& alue);
// The line operations of AloitaOhjelmointitila (the reset byte is not one).
constexpr long kAloituksenOperaatiot = 1;

}  // namespace sirutin
