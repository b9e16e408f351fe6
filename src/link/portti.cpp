#include "link/portti.h"

namespace sirutin {

void Portti::Aja(const LinjaOhjelma& ohjelma, std::vector<bool>& näytteet) {
  for (const LinjaAskel& askel : ohjelma.Askeleet()) {
    switch (askel.laji) {
      case LinjaAskel::Laji::RTS:
        RTSEnable(askel.arvo);
        break;
      case LinjaAskel::Laji::DTR:
        DTREnable(askel.arvo);
        break;
      case LinjaAskel::Laji::CTS:
        näytteet.push_back(CTSHolding());
        break;
      case LinjaAskel::Laji::Odota:
        // Never given to this port: the link waits on the host's clock.
        break;
    }
  }
}

}  // namespace sirutin
