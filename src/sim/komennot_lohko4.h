// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 818/819 and 87/88's commands: 4 write latches, Begin Programming Only
// 0x18 ended by End Programming 0x17; Begin Erase 0x08 erases the 32-word row
// of the PC, one data byte, or with the PC in configuration space the ID
// words, also ended by 0x17 (DS39603C §2.4, DS39607C §3.4); the bulk erases
// wait for 0x17 too; both configuration words of the 87/88. Where the
// documents are silent the model chooses: Load Configuration data goes to the
// latches like any load.

#include "sim/komennot_salvat.h"

namespace sirutin {

class Lohko4Komennot final : public SalpaKomennot {
 public:
  using SalpaKomennot::SalpaKomennot;

 protected:
  void AloitaAskel(uint32_t nyt) override;
  void Ajasta(uint32_t nyt, uint32_t kesto) override;
  void KirjoitaKonfig(int indeksi, bool poistaEnsin, uint32_t nyt) override;
};

}  // namespace sirutin
