#include "link/portti.h"

#include <stdexcept>

namespace sirutin {

namespace {
LinjaVirta& KohteenVirta(Portti& kohde) {
  LinjaVirta* virta = kohde.Virta();
  // Running the steps one by one would skip the waits, which only a stream
  // can time: a burn delay lost without a word.
  if (virta == nullptr) throw std::logic_error("line program for a port that does not stream");
  return *virta;
}
}  // namespace

void VälittäväPortti::Aloita(const LinjaOhjelma& ohjelma, bool jatkuu) {
  KohteenVirta(*kohde_).Aloita(ohjelma, jatkuu);
}

void VälittäväPortti::Vastaanota(std::vector<bool>& näytteet) {
  KohteenVirta(*kohde_).Vastaanota(näytteet);
}

}  // namespace sirutin
