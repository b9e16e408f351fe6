// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One family's command set in the simulated chip: what each command the
// core decodes does to the chip's memories, with the family's own state
// (the 16F84/87x bulk erase procedure, the newer families' write latches and
// End Programming). The core (siru_ydin.h) keeps what every family shares
// and hands each decoded command here; the set reaches the core's memories,
// counter, latch and cycles through the protected members below.
//
// The set is chosen from the chip's row (ValitseKomentosarja), never by its
// name: the write family, and the factory calibration words.

#include <cstdint>
#include <memory>
#include <string>

#include "piirit/piirit.h"
#include "sim/siru_ydin.h"

namespace sirutin {

class Komentosarja {
 public:
  explicit Komentosarja(SiruYdin& siru) : siru_(siru) {}
  virtual ~Komentosarja() = default;
  Komentosarja(const Komentosarja&) = delete;
  Komentosarja& operator=(const Komentosarja&) = delete;

  // A new chip's memories as they leave the factory (the erased state is
  // already there).
  virtual void Tehtaalta(SirunMuistit& muisti) { (void)muisti; }
  // Command `koodi` decoded in programming mode at `nyt`.
  virtual void Pura(int koodi, uint32_t nyt) = 0;
  // A program or configuration load's data word has come in (the latch
  // holds it already).
  virtual void OhjelmaLadattu(uint16_t sana) { (void)sana; }
  // The violation a reset makes now (a step of the set under way); empty
  // if none.
  virtual std::string ResetinRike() const { return {}; }
  // A reset: the set's programming-mode state is forgotten.
  virtual void Unohda() {}

 protected:
  using Kohde = SiruYdin::Kohde;
  using SuojatunKonfig = SiruYdin::SuojatunKonfig;

  const Piiri& Rivi() const { return siru_.rivi_; }
  SirunMuistit& Muisti() { return siru_.muisti_; }
  int OhjelmaKoko() const { return siru_.OhjelmaKoko(); }
  int DataKoko() const { return siru_.DataKoko(); }
  int& Pc() { return siru_.pc_; }
  // The last load: its word (a data byte in the low bits) and whether it
  // was Load Data for Data Memory.
  uint16_t Salpa() const { return siru_.salpa_; }
  bool SalpaData() const { return siru_.salpaData_; }

  void Rike(uint32_t nyt, const std::string& mitä) { siru_.Rike(nyt, mitä); }
  void AloitaLataus(int koodi) { siru_.AloitaLataus(koodi); }
  void AloitaLuku(int koodi, uint32_t nyt) { siru_.AloitaLuku(koodi, nyt); }
  void SeuraavaOsoite() { siru_.SeuraavaOsoite(); }
  void AloitaAjastettuJakso(uint32_t nyt, uint32_t kesto, Kohde kohde = Kohde::Perhe,
                            int indeksi = 0, uint16_t rikottuna = 0x3FFF) {
    siru_.AloitaAjastettuJakso(nyt, kesto, kohde, indeksi, rikottuna);
  }
  void Tallenna() { siru_.Tallenna(); }
  void Palauta() { siru_.Palauta(); }
  void KonfigKirjoitettu() { siru_.KonfigKirjoitettu(); }

  int KonfigIndeksi(int pc) const { return siru_.KonfigIndeksi(pc); }
  int OhjelmaSolu(int pc) const { return siru_.OhjelmaSolu(pc); }
  uint16_t KonfigLuettuna(int indeksi) const { return siru_.KonfigLuettuna(indeksi); }
  bool OhjelmaSuojattu(int osoite) const { return siru_.OhjelmaSuojattuNyt(osoite); }
  bool DataSuojattu() const { return siru_.DataSuojattuNyt(); }
  bool Suojattu() const { return siru_.Suojattu(); }

  // Faults (EpäonnistuKertaa, VikaannuDatatavu) and settings.
  bool KirjoitusEpäonnistuu(int solu) { return siru_.KirjoitusEpäonnistuu(solu); }
  bool DatatavuViallinen(int indeksi) const { return siru_.viallisetTavut_[indeksi]; }
  uint32_t Ohjelmointiaika() const { return siru_.ohjelmointiaika_; }
  uint32_t Poistoaika() const { return siru_.poistoaika_; }
  const Ajat& PerheenAjat() const { return siru_.ajat_; }
  bool PiiriPoistoTunnukset() const { return siru_.piiriPoistoTunnukset_; }
  SuojatunKonfig SuojatunKonfigTapa() const { return siru_.suojatunKonfig_; }

 private:
  SiruYdin& siru_;
};

// The command set of the chip whose row is `rivi`.
std::unique_ptr<Komentosarja> ValitseKomentosarja(const Piiri& rivi, SiruYdin& siru);

}  // namespace sirutin
