// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portti.h"

#include <stdexcept>

namespace sirutin {

LinjaVirta& VirtaTaiVika(Portti& portti) {
  LinjaVirta* virta = portti.Virta();
  // Running the steps one by one would skip the waits, which only a stream
  // can time: a burn delay lost without a word.
  if (virta == nullptr) throw std::logic_error("line program for a port that does not stream");
  return *virta;
}

void VälittäväPortti::Aloita(const LinjaOhjelma& ohjelma, bool jatkuu) {
  VirtaTaiVika(*kohde_).Aloita(ohjelma, jatkuu);
}

void VälittäväPortti::Vastaanota(std::vector<bool>& näytteet) {
  VirtaTaiVika(*kohde_).Vastaanota(näytteet);
}

void VälittäväPortti::Joutoaika(uint32_t ms) {
  VirtaTaiVika(*kohde_).Joutoaika(ms);
}

}  // namespace sirutin
