// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated chip on the fake clock, driven by the real link, with the small
// steps the programmer builds its sequences from.

#include <cstdint>

#include "fakes/testi_ikkuna.h"
#include "link/kello.h"
#include "link/linkki.h"
#include "sim/simuloitu_siru.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin::testi {

struct Testipenkki {
  explicit Testipenkki(Malli malli = Malli::PIC16F877, uint32_t alku = 1000)
      : kello(alku), siru(malli, kello), linkki(siru, kello, tila, ikkuna) {
    tila.PorttiNumero = 1;
    ikkuna.pic = MallinRyhmä(malli);  // the burn delay follows the chip's own option
  }

  // Opens the port, sends the reset byte and waits until the chip is in
  // programming mode with the counter at 0.
  bool Käynnistä() {
    if (!linkki.Resetoi()) return false;
    linkki.OdotaResetinLoppu();
    return siru.Ohjelmointitilassa();
  }

  // A load command with its word, Begin Erase/Programming and the burn delay.
  void Kirjoita(int16_t lataus, int16_t sana) {
    linkki.LähetäKomento(lataus);
    linkki.LähetäSana(sana);
    linkki.LähetäKomento(komento::kAloitaOhjelmointi);
    linkki.Polttoviive();
  }
  int16_t LueOhjelma() {
    tila.DataTila = false;
    return linkki.LueSana();
  }
  int16_t LueData() {
    tila.DataTila = true;
    return linkki.LueSana();
  }
  void Seuraava(int kertaa = 1) {
    for (int i = 0; i < kertaa; ++i) linkki.LähetäKomento(komento::kSeuraavaOsoite);
  }
  // Load Configuration with an erased word: the counter goes to 0x2000.
  void Konfiguraatioon() {
    linkki.LähetäKomento(komento::kLataaKonfig);
    linkki.LähetäSana(0x3FFF);
  }

  // Declared in this order: the chip and the link refer to the ones above.
  TestiKello kello;
  OhjelmoijaTila tila;
  TestiIkkuna ikkuna;
  SimuloituSiru siru;
  Linkki linkki;
};

}  // namespace sirutin::testi
