#include "link/linkki.h"

namespace sirutin {

namespace {
// The zero byte is 10 bit times on the line at 300 bit/s (start, eight data
// bits, stop): 34 ms. After the port reports it gone, wait one whole byte time
// more, since a USB adapter may report the byte sent while it still has it.
constexpr int32_t kResetinAsettuminen = 34;
}  // namespace

void Linkki::LähetäBitti(bool bitti) {
  portti_.RTSEnable(true);
  portti_.DTREnable(bitti);
  portti_.RTSEnable(false);
}

void Linkki::LähetäKomento(int16_t komento) {
  for (int i = 0; i < 6; ++i) LähetäBitti(((komento >> i) & 1) != 0);
}

void Linkki::LähetäSana(int16_t sana) {
  LähetäBitti(false);
  for (int i = 0; i < 14; ++i) LähetäBitti(((sana >> i) & 1) != 0);
  LähetäBitti(false);
  ikkuna_.SalliTapahtumat();
}

int16_t Linkki::LueSana() {
  LähetäKomento(tila_.DataTila ? komento::kLueData : komento::kLueOhjelma);
  portti_.DTREnable(false);
  portti_.RTSEnable(true);  // first clock of the data phase: nothing to sample
  portti_.RTSEnable(false);
  int tulos = 0;
  for (int i = 0; i < 14; ++i) {
    portti_.RTSEnable(true);
    if (portti_.CTSHolding()) tulos |= 1 << i;  // sampled while the clock is high
    portti_.RTSEnable(false);
  }
  portti_.RTSEnable(true);  // the stop clock
  portti_.RTSEnable(false);
  ikkuna_.SalliTapahtumat();
  return static_cast<int16_t>(tulos);
}

bool Linkki::Resetoi() {
  bool kunnossa = true;
  if (!portti_.PortOpen()) {
    portti_.CommPort(tila_.PorttiNumero);
    kunnossa = portti_.Avaa();
  }
  if (kunnossa) kunnossa = portti_.Output();
  if (!kunnossa) ikkuna_.Virheviesti(kPorttiEiKäytettävissä);
  return kunnossa;
}

void Linkki::Viive(int32_t Odota) {
  const uint32_t alku = kello_.GetTickCount();
  for (;;) {
    // Unsigned difference: correct across the counter's wrap after 49.7 days.
    const int64_t kulunut = static_cast<uint32_t>(kello_.GetTickCount() - alku);
    if (kulunut > Odota) return;
    kello_.Torku(static_cast<uint32_t>(Odota - kulunut + 1));
  }
}

void Linkki::Polttoviive() {
  Viive(ikkuna_.optPIC(0) ? 20 : 5);
}

void Linkki::OdotaResetinLoppu() {
  portti_.OdotaLähetys();
  Viive(kResetinAsettuminen);
}

}  // namespace sirutin
