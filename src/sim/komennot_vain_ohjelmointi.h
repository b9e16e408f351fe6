// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 627A/628A/648A's commands: no write latches; Begin Programming 0x08
// programs one word or byte without erase, self-timed (DS41196G §2.4.4), so a
// bit can only go from 1 to 0; Bulk Erase Program 0x09 (program memory,
// configuration word, the ID words with the PC in configuration space, and
// the data EEPROM unless CPD protects it) and Bulk Erase Data 0x0B are
// self-timed at once (DS41196G §3.1). Where the document is silent the model
// chooses: a data byte is programmed without an erase, as its program words
// are.

#include <cstdint>

#include "sim/komennot_perhe.h"

namespace sirutin {

class VainOhjelmointiKomennot : public PerheenKomennot {
 public:
  using PerheenKomennot::PerheenKomennot;

 protected:
  void AloitaOhjelmointi(uint32_t nyt) final;
  void BulkPoisto(int koodi, uint32_t nyt) final;
};

}  // namespace sirutin
