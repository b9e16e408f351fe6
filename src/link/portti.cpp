#include "link/portti.h"

#include <stdexcept>

namespace sirutin {

void VälittäväPortti::Aja(const LinjaOhjelma& ohjelma, std::vector<bool>& näytteet) {
  LinjaVirta* virta = kohde_->Virta();
  // Running the steps one by one would skip the waits, which only a stream
  // can time: a burn delay lost without a word.
  if (virta == nullptr) throw std::logic_error("line program for a port that does not stream");
  virta->Aja(ohjelma, näytteet);
}

}  // namespace sirutin
