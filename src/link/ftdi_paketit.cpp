#include "link/ftdi_paketit.h"

#include <algorithm>

namespace sirutin::ftdi_paketit {

void LisääNäytteet(const uint8_t* raaka, size_t pituus, size_t paketti,
                   std::vector<uint8_t>& näytteet) {
  for (size_t alku = 0; alku < pituus; alku += paketti) {
    const size_t koko = std::min(paketti, pituus - alku);
    if (koko <= kTilatavuja) continue;  // status alone
    näytteet.insert(näytteet.end(), raaka + alku + kTilatavuja, raaka + alku + koko);
  }
}

size_t Pyyntö(size_t puuttuu, size_t paketti, size_t enintään) {
  const size_t sisältö = paketti - kTilatavuja;
  const size_t paketteja = std::clamp<size_t>((puuttuu + sisältö - 1) / sisältö, 1, enintään);
  return paketteja * paketti;
}

}  // namespace sirutin::ftdi_paketit
