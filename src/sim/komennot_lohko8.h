// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 16F87xA's commands: 8 write latches; Begin Programming 0x08 erases and
// writes the block of 8 words the PC is in (PC<2:0> ignored), self-timed,
// and cannot erase the CP bit of the configuration word; Begin Programming
// Only 0x18 programs without erase until End Programming 0x17 (DS39589B §2.4).

#include "sim/komennot_salvat.h"

namespace sirutin {

class Lohko8Komennot final : public SalpaKomennot {
 public:
  using SalpaKomennot::SalpaKomennot;

 protected:
  void AloitaAskel(uint32_t nyt) override { KirjoitaPerhe(true, nyt); }
  void Ajasta(uint32_t nyt, uint32_t kesto) override { AloitaAjastettuJakso(nyt, kesto); }
  void KirjoitaKonfig(int indeksi, bool poistaEnsin, uint32_t nyt) override;
};

}  // namespace sirutin
