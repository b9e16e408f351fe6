// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command sets of the newer families (16F87xA, 627A/628A/648A,
// 818/819 and 87/88, 629/675 and 630/676) share, driven by the chip's row:
// the decoder of their commands, the write latches (Piiri::salpoja: 8 on the
// 87xA, the block fixed by the PC at Begin; 4 on the 818/819 and 87/88),
// program-only writes where a bit can only go from 1 to 0 (a write that
// needs a 0 -> 1 is recorded), and every externally timed step waiting for
// End Programming (Piiri::lopetus: 0x17, or 0x0A on the 629/675; any other
// command first is recorded, an end sooner than the row's typical time is
// recorded and undoes the step). The PC's wrap and the implemented
// configuration space are the row's, kept by the core. Commands the family
// does not have are recorded and ignored.
//
// Each family is a part of its own: komennot_salvat.h (the latch families'
// bulk and chip erases) with komennot_lohko8.h and komennot_lohko4.h,
// komennot_vain_ohjelmointi.h (the 628A family) and komennot_kalibroitu.h
// (the 629/675 family with its factory calibration words).

#include <array>
#include <cstdint>
#include <string>

#include "sim/komentosarja.h"

namespace sirutin {

class PerheenKomennot : public Komentosarja {
 public:
  using Komentosarja::Komentosarja;

  void Pura(int koodi, uint32_t nyt) final;
  void OhjelmaLadattu(uint16_t sana) override;
  std::string ResetinRike() const override;
  void Unohda() override;

 protected:
  // Begin Programming 0x08 (Begin Erase on the 818/88).
  virtual void AloitaOhjelmointi(uint32_t nyt) = 0;
  // Bulk Erase Program 0x09 or Bulk Erase Data 0x0B.
  virtual void BulkPoisto(int koodi, uint32_t nyt) = 0;
  // A command the shared decoder does not know: true when the family took it.
  virtual bool MuuKomento(int koodi, uint32_t nyt);
  // Every command, after the End Programming check.
  virtual void EnnenKomentoa(int koodi, uint32_t nyt);
  // A data byte is erased before it is programmed (else programmed only,
  // its bits going from 1 to 0).
  virtual bool DatatavuPoistetaanEnsin() const { return false; }
  // Configuration word `indeksi` (7 or 8) written from the latch; here
  // programmed only (bits go from 1 to 0), whatever `poistaEnsin`.
  virtual void KirjoitaKonfig(int indeksi, bool poistaEnsin, uint32_t nyt);

  // The write at the PC: the data byte, the ID words or configuration
  // word(s), or the latched program words (the block or group the PC is in);
  // erased first or programmed only.
  void KirjoitaPerhe(bool poistaEnsin, uint32_t nyt);
  // An externally timed step: it runs until End Programming, which must not
  // come before `kesto` ms.
  void OdotaLoppua(uint32_t nyt, uint32_t kesto, int koodi);
  // One word or byte write of the family, in ms.
  uint32_t KirjoitusAika() const;
  // The configuration word at index 7 or 8.
  uint16_t& KonfigViite(int indeksi);
  // A program-only write: bits go from 1 to 0 only.
  uint16_t Ohjelmoi(uint16_t vanha, uint16_t uusi, uint32_t nyt, const char* mitä);

 private:
  // The family's End Programming command.
  int Lopetus() const;
  void AloitaOhjelmointi18(uint32_t nyt);
  void Lopeta(int koodi, uint32_t nyt);

  // The write latches (Piiri::salpoja of them).
  std::array<uint16_t, 8> salvat_{0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF};
  // An externally timed step waiting for End Programming.
  struct Odotus {
    bool päällä = false;
    uint32_t alku = 0;
    uint32_t kesto = 0;
    int koodi = 0;
  } odotus_;
};

}  // namespace sirutin
