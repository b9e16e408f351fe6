// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ftdi_laite.h"

#include <algorithm>

namespace sirutin {

// Vaihda finishes the exchange here, one sample per byte, and the samples queue behind earlier
// ones; a failure queues nothing.
int FtdiLaite::Aloita(const uint8_t* ulos, int määrä) {
  std::vector<uint8_t> näytteet(static_cast<size_t>(std::max(0, määrä)));
  const int tulos = Vaihda(ulos, määrä, näytteet.data(), määrä);
  if (tulos < 0) return tulos;
  valmiit_.push_back(std::move(näytteet));
  return tulos;
}

int FtdiLaite::Valmis(uint8_t* sisään, int määrä) {
  if (valmiit_.empty()) return -1;
  const std::vector<uint8_t> näytteet = std::move(valmiit_.front());
  valmiit_.pop_front();
  // The entry has already left the queue, so a mismatched count loses it: 8 bytes begun and 4
  // asked for returns -1 and drops all 8 samples.
  if (static_cast<int>(näytteet.size()) != määrä) return -1;
  std::copy(näytteet.begin(), näytteet.end(), sisään);
  return määrä;
}

}  // namespace sirutin
