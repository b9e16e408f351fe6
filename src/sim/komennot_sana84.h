// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command set of the 16F84/84A and 16F87x (Kirjoitustapa::Sana84): the
// loads, reads and increments, Begin Erase/Programming's self-timed
// erase+write of one location, and the bulk erases.
//  - Bulk erase: the procedures of each chip, by the command order (any
//    other command between their steps is out of order) and by the state the
//    chip sees at Begin Erase/Programming: the latch (0x3FFF after a program
//    or configuration load, 0xFF after a data load) and the counter
//    (Poistomenettely, simuloitu_poisto.h, takes the steps).
//     16F87x: [load] 1 7 8 <wait> 1 7. With the counter at 0x2007 after a
//       program or configuration load: the whole chip (program memory, data
//       EEPROM, ID words, configuration word), protected or not. After a
//       data load: the data EEPROM. After a program load with the counter in
//       program memory: the program memory.
//     16F84/84A (Piiri::omatMassapoistot): program load, 9 8 <wait>: the
//       program memory; data load, 0x0B 8 <wait>: the data EEPROM; the whole
//       chip as on the 16F87x.
//    The program-only and data-only erases leave protected locations as they
//    are (like a write) and never lift protection: only the whole-chip erase
//    does. The erase's cycle lasts AsetaPoistoaika (default the documented
//    wait, MallinPoistoaika); a clock or reset during it is a violation as
//    during a write, and the erase cut short leaves every memory as it was.
//    A step out of order (a 7 without a 1 before it included), a reset
//    between the steps, a latch that is not erased or a counter elsewhere is
//    recorded and the procedure does nothing. The command that broke it is
//    then decoded as usual (1, and 9 or 0x0B on a 16F84/84A, begin a new
//    procedure), except a stray 7 or 8, which does nothing. The final 1 7
//    finish the procedure: if another command or a reset comes first, that
//    is recorded, but the erase has been done. A new entry into programming
//    mode is not needed before writing a blank chip.
//  - Codes no chip of the family knows (0x18 and 0x1F, which are
//    programming-only cycles this programmer never sends; 9 and 0x0B on the
//    16F87x) and undefined codes are recorded as violations and ignored, with
//    no data phase.
//  - Begin Erase/Programming after a reset with no load since writes the
//    erased latch (0x3FFF) to program memory.

#include "sim/komentosarja.h"
#include "sim/simuloitu_poisto.h"

namespace sirutin {

class Sana84Komennot final : public Komentosarja {
 public:
  explicit Sana84Komennot(SiruYdin& siru) : Komentosarja(siru), poisto_(Rivi().omatMassapoistot) {}

  void Pura(int koodi, uint32_t nyt) override;
  std::string ResetinRike() const override { return poisto_.ResetinRike(); }
  void Unohda() override { poisto_.Unohda(); }

 private:
  // Begin Erase/Programming outside a bulk erase: the location at the
  // counter is erased and written at once; a cycle cut short erases it again.
  void AloitaJakso(uint32_t nyt);
  // Steps the bulk erase procedure with command `koodi`; true when the
  // command was taken (as a step, or as the stray 7 or 8 of a broken
  // procedure).
  bool PoistoAskel(int koodi, uint32_t nyt);
  void Poista(Poistomenettely::Poistettava mitä);

  Poistomenettely poisto_;
};

}  // namespace sirutin
