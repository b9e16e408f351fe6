// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the families with write latches (16F87xA: 8, 818/819 and 87/88: 4)
// share: Bulk Erase Program 0x09 and Bulk Erase Data 0x0B erase at the Begin
// 0x08 that must follow, and Chip Erase 0x1F. Where the documents are silent
// the model chooses: Bulk Erase while CP (or CPD for the data) is on is
// recorded and erases nothing; Chip Erase with the PC in configuration space
// erases the ID words too, except on a chip whose document contradicts
// itself there (Piiri::tunnuksetAina, the 87xA): by default its Chip Erase
// leaves them (AsetaPiiriPoistoTunnukset).

#include <cstdint>

#include "sim/komennot_perhe.h"

namespace sirutin {

class SalpaKomennot : public PerheenKomennot {
 public:
  using PerheenKomennot::PerheenKomennot;

  void Unohda() override;

 protected:
  void AloitaOhjelmointi(uint32_t nyt) final;
  void BulkPoisto(int koodi, uint32_t nyt) final;
  bool MuuKomento(int koodi, uint32_t nyt) final;
  void EnnenKomentoa(int koodi, uint32_t nyt) final;

  // What Begin 0x08 does with no bulk erase waiting for it.
  virtual void AloitaAskel(uint32_t nyt) = 0;
  // How a step Begin 0x08 began is timed: `kesto` ms self-timed, or at
  // least that long until End Programming.
  virtual void Ajasta(uint32_t nyt, uint32_t kesto) = 0;

 private:
  void PiiriPoisto(uint32_t nyt);

  int bulkKomento_ = 0;  // a bulk erase command waiting for its Begin
};

}  // namespace sirutin
