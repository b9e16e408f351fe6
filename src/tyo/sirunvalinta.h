// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which chip a job is for, decided in one place: the chip the user named
// (sirutin-cli's --kontrolleri), the controller option chosen (the window's,
// or the one --kontrolleri's chip belongs to), and the chip that named itself
// when it was identified. Every check, procedure, size, wait and message of
// a job reads the one value.

#include <optional>
#include <string>

#include "device/tunnistus.h"
#include "piirit/malli.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

struct Sirunvalinta {
  std::optional<Malli> nimetty;  // the chip the user named
  // The controller option chosen: the window's, the one the named chip
  // belongs to, or the one the write's sequences see; none when no option
  // is chosen (sirutin-cli's tunnista, lue, vertaa, tyhjennä on a real port).
  std::optional<int> ryhmä;
  std::optional<Malli> tunnistettu;  // the chip that named itself (device ID, simulated chip)
  Malli malli = Malli::PIC16F84;     // what the job goes by

  // The chip in messages: the chip that named itself, else the one the user
  // named, else the option ("16F870/1/2").
  std::string Nimi() const;
  // The chosen chip as the messages about a choice name it: the one the user
  // named, else the option.
  std::string ValitunNimi() const;
};

// The choice before the chip is asked: `tunnettu` is a chip known without
// asking (the simulated chip's model), if any.
Sirunvalinta ValitseSiru(std::optional<Malli> nimetty, std::optional<int> ryhmä,
                         std::optional<Malli> tunnettu = std::nullopt);

// The choice once the chip's words have been read: the chip's own model
// when they name it; else the named chip; else as TyönMalli chooses for the
// option (the largest chip when none is chosen: its walk covers every
// smaller one).
void Tunnistettu(Sirunvalinta& valinta, const Tunnistus& tunnistus);

// The refusal of a named chip that is not the one that named itself (the
// same-size A parts included), unless forced; else nothing.
std::optional<std::string> NimettyEriSiru(const Sirunvalinta& valinta, bool pakota);

// The refusal of file `kuva` before the port opens (records beyond the
// memories), ending with `seuraus`; else nothing. Checked against the chips
// already known (the one named, the simulated one), else only against what
// no chip of the table could hold: identification decides the rest.
std::optional<std::string> TiedostoEiSoviEnnenAvausta(const OhjelmoijaTila& kuva,
                                                      const Sirunvalinta& valinta,
                                                      const char* seuraus);
// The same once the chip is decided: against the chip the job goes by.
std::optional<std::string> TiedostoEiSovi(const OhjelmoijaTila& kuva, const Sirunvalinta& valinta,
                                          const char* seuraus);

}  // namespace sirutin
