// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bulk erase procedures of the 16F84/84A and 16F87x, apart from the
// chip that runs them: the command order each needs (one step per decoded
// command) and what the latch and the counter at Begin Erase/Programming say
// is erased. The chip does the erasing, runs the cycle and records the
// violations this class words (komennot_sana84.h); the newer families erase
// in their own command sets.

#include <cstdint>
#include <optional>
#include <string>

namespace sirutin {

class Poistomenettely {
 public:
  enum class Poistettava { Ohjelma, Data, Kaikki };

  // What the chip holds when a command arrives: the latch (data or program)
  // and the counter.
  struct Salpa {
    bool data = false;
    uint16_t arvo = 0x3FFF;
    int pc = 0;
  };

  // What one command did to the procedure.
  struct Askel {
    // The command was taken as a step (or as the stray 7 or 8 of a broken
    // procedure); otherwise the chip decodes it as usual.
    bool otettu = false;
    // Begin Erase/Programming began an erase of this.
    std::optional<Poistettava> poista;
    // The violation to record; empty when there is none.
    std::string rike;
  };

  // `omatMassapoistot` (Piiri::omatMassapoistot, the 16F84/84A): the chip
  // also has the program-only (9) and data-only (0x0B) procedures, and 1 7
  // erases only the whole chip.
  explicit Poistomenettely(bool omatMassapoistot) : omat_(omatMassapoistot) {}

  Askel Seuraava(int koodi, const Salpa& salpa);
  // The violation a reset makes now (a procedure under way); empty if none.
  std::string ResetinRike() const;
  // A reset: the procedure is forgotten.
  void Unohda();

 private:
  // Steps taken so far: none; 1; 1 7; 9; 0x0B; the erase begun after 1 7,
  // waiting for the final 1; the final 1 taken.
  enum class Vaihe { Ei, Alku1, Alku7, Ohjelma9, Data0B, Loppu1, Loppu7 };

  std::string Rike(const char* mitä, int koodi) const;
  std::optional<Poistettava> MitäPoistetaan(Vaihe vaihe, const Salpa& salpa) const;

  bool omat_;
  Vaihe vaihe_ = Vaihe::Ei;
  int koodi_ = 0;  // the last step taken, for the record
};

}  // namespace sirutin
