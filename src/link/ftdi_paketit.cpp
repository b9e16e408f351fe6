// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ftdi_paketit.h"

#include <algorithm>

namespace sirutin::ftdi_paketit {

void LisääNäytteet(const uint8_t* raaka, size_t pituus, size_t paketti,
                   std::vector<uint8_t>& näytteet) {
  // With 64-byte packets, 130 bytes split into 64, 64 and 2: two runs of 62 samples, then a
  // status-only packet that adds none.
  for (size_t alku = 0; alku < pituus; alku += paketti) {
    const size_t koko = std::min(paketti, pituus - alku);
    if (koko <= kTilatavuja) continue;  // status alone
    näytteet.insert(näytteet.end(), raaka + alku + kTilatavuja, raaka + alku + koko);
  }
}

size_t Pyyntö(size_t puuttuu, size_t paketti, size_t enintään) {
  const size_t sisältö = paketti - kTilatavuja;
  // Rounds up to whole packets: 63 samples at 62 a packet make 2, so 128 bytes. The lower bound
  // still asks for one packet when nothing is missing. `paketti` must exceed kTilatavuja, or the
  // division breaks.
  const size_t paketteja = std::clamp<size_t>((puuttuu + sisältö - 1) / sisältö, 1, enintään);
  return paketteja * paketti;
}

void Näytejono::Aloitettu(size_t määrä) {
  määrät_.push_back(määrä);
  halutaan_ += määrä;
}

void Näytejono::Saapui(const uint8_t* raaka, size_t pituus, size_t paketti) {
  const size_t ennen = näytteet_.size();
  LisääNäytteet(raaka, pituus, paketti, näytteet_);
  saapuneita_ += näytteet_.size() - ennen;
}

size_t Näytejono::Puuttuu() const {
  // Surplus samples can outnumber those wanted, and the unsigned difference would wrap.
  return halutaan_ > näytteet_.size() ? halutaan_ - näytteet_.size() : 0;
}

size_t Näytejono::PuuttuuVanhimmalta() const {
  size_t loppu = 0;  // where each exchange's samples end in the queue
  for (size_t määrä : määrät_) {
    loppu += määrä;
    // With exchanges of 100 and 50 and 120 samples queued, the first is whole and the second lacks
    // 150 - 120 = 30.
    if (loppu > näytteet_.size()) return loppu - näytteet_.size();
  }
  return 0;
}

bool Näytejono::VanhinSaapunut() const {
  return !määrät_.empty() && näytteet_.size() >= määrät_.front();
}

size_t Näytejono::Ota(uint8_t* sisään) {
  if (!VanhinSaapunut()) return 0;
  const size_t määrä = määrät_.front();
  std::copy_n(näytteet_.begin(), määrä, sisään);
  näytteet_.erase(näytteet_.begin(), näytteet_.begin() + static_cast<std::ptrdiff_t>(määrä));
  määrät_.pop_front();
  // Keeps the sum equal to what määrät_ still holds, which Puuttuu() relies on.
  halutaan_ -= määrä;
  return määrä;
}

void Näytejono::Tyhjennä() {
  määrät_.clear();
  näytteet_.clear();
  // saapuneita_ is left as it is, so the running count never falls.
  halutaan_ = 0;
}

}  // namespace sirutin::ftdi_paketit
