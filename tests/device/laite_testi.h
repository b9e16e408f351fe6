#pragma once
// A write or read against the simulated chip on a fake clock.

#include <gtest/gtest.h>

#include "fakes/testi_ikkuna.h"
#include "link/linkki.h"
#include "sim/simuloitu_siru.h"

namespace sirutin::testi {

class LaiteTesti {
 public:
  explicit LaiteTesti(Malli malli) : siru(malli, kello) {
    tila.PorttiNumero = 1;
    ikkuna.pic = MallinRyhmä(malli);
  }

  // Every program word, ID word, the configuration word and every data byte
  // of `rajat` set from a pattern that differs from the erased chip.
  void TäytäKuva(int ryhmä, int16_t konfigSana) {
    const MuistiRajat rajat = kRajat[ryhmä];
    for (int i = 0; i <= rajat.OhjelmaLoppu; ++i) {
      tila.OhjelmaMuisti[i] = {static_cast<int16_t>((i * 37 + 11) & 0x3FFF), true};
    }
    for (int j = 0; j < 4; ++j) tila.KonfigMuisti[j] = {static_cast<int16_t>(j + 1), true};
    tila.KonfigMuisti[osoite::kKonfigSana] = {konfigSana, true};
    for (int h = 0; h <= rajat.DataLoppu; ++h) {
      tila.DataMuisti[h] = {static_cast<int16_t>((h * 5 + 1) & 0xFF), true};
    }
    tila.OhjelmaLoppu = rajat.OhjelmaLoppu;
    tila.DataMaara = static_cast<int16_t>(rajat.DataLoppu + 1);
  }

  // How many times the chip decoded command `koodi`.
  int Komentoja(int koodi) const {
    int n = 0;
    for (const auto& k : siru.Komennot()) n += k.koodi == koodi;
    return n;
  }

  TestiKello kello;
  SimuloituSiru siru;
  OhjelmoijaTila tila;
  TestiIkkuna ikkuna;
  Linkki linkki{siru, kello, tila, ikkuna};
};

}  // namespace sirutin::testi
