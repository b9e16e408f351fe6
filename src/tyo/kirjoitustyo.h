// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The write of a loaded file into the chip, as the window and sirutin-cli
// both run it: the file checked against what no chip could hold (or the chip
// already known), the load's warnings, the port opened, the chip identified
// and decided, the file checked against that chip, the notes and the
// lock-out warning, the chip's own burn delay, and the write. Each front end
// gives only its own parts (KirjoituksenOsapuoli): how it asks, how it shows
// notes, and how it opens the port and identifies the chip.

#include <cstdint>
#include <optional>
#include <string>

#include "device/kalibrointi.h"
#include "piirit/piirit.h"
#include "state/ohjelmoija_tila.h"
#include "tyo/sirunvalinta.h"
#include "tyo/tyo.h"

namespace sirutin {

// A warning the write asks about before it goes on.
enum class Kirjoitusvaroitus {
  Tiedosto,  // the load found something amiss (no end record, records after it)
  Lukitus,   // the word about to be written may lock the chip out (LukitusVaroitus)
};

// A note about the write that does not stop it.
enum class Kirjoitushuomio {
  Kalibrointisana,  // the file gives a calibration word, which the write keeps as the chip has it
  TyhjäSana,        // the chip's configuration word is left erased (TyhjäSanaHuomio)
  Suojaus,          // the word turns code protection on (SuojausVaroitus)
};

class KirjoituksenOsapuoli : public Työnosapuoli {
 public:
  // Whether the write goes on after warning `teksti`: the window asks, and
  // sirutin-cli prints it and decides by its options.
  virtual bool Jatketaanko(Kirjoitusvaroitus laji, const std::string& teksti) = 0;
  // Shows a note that does not stop the write.
  virtual void Huomio(Kirjoitushuomio laji, const std::string& teksti) = 0;
  // The front end's own refusal of the chip decided: selections that do not
  // fit it (sirutin-cli's --oskillaattori, --kalibrointi). Nothing to go on.
  virtual std::optional<std::string> ValinnatEivätKäy(const Sirunvalinta&) { return std::nullopt; }
  // What the write of a chip with a factory calibration is given.
  virtual KalibroinninValinnat Kalibrointi(const Piiri&) { return {}; }
  // The burn delay of a chip that did not name itself (0: the option's).
  virtual uint16_t PolttoviiveNimettömälle() const = 0;
  // Shows the progress of the write and locks what the write needs locked;
  // Lopeta undoes it.
  virtual void Aloita() { ikkuna().AloitaToiminto(); }
  virtual void Lopeta() { ikkuna().LopetaToiminto(); }
};

// What the load of the file noticed, for the write's warnings.
struct Latauksenhuomiot {
  bool loppuTietuePuuttuu = false;
  bool tietueitaLopunJälkeen = false;
};

// The refusal of a loaded file before the port opens, ending with
// `seuraus`: a file that sets nothing, or one no chip it may go to can hold
// (TiedostoEiSoviEnnenAvausta). Nothing when it may go on.
std::optional<std::string> TiedostoEiKelpaa(const OhjelmoijaTila& kuva, const Sirunvalinta& valinta,
                                            const char* seuraus);

// Writes `kuva` through `osapuoli`; `valinta` is the choice known before
// the chip is asked.
Työntulos Kirjoitustyö(OhjelmoijaTila& kuva, Sirunvalinta valinta, const Latauksenhuomiot& lataus,
                       KirjoituksenOsapuoli& osapuoli);

}  // namespace sirutin
