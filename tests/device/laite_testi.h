// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A write or read against the simulated chip on a fake clock, on either path:
// the chip as the serial port itself, or behind the FTDI backend on a
// simulated FTDI adapter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/testi_ikkuna.h"
#include "link/ftdi_portti.h"
#include "link/linkki.h"
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"

namespace sirutin::testi {

enum class Polku { Sarja, Ftdi };

inline std::string PolunNimi(const ::testing::TestParamInfo<Polku>& info) {
  return info.param == Polku::Sarja ? "Sarja" : "Ftdi";
}

// Passes everything to the port behind it and keeps every CTS sample the
// link was given, on either path.
class NäyteLoki final : public VälittäväPortti {
 public:
  explicit NäyteLoki(Portti& portti) : VälittäväPortti(portti) {}
  bool CTSHolding() override {
    const bool arvo = VälittäväPortti::CTSHolding();
    näytteet.push_back(arvo);
    return arvo;
  }
  void Vastaanota(std::vector<bool>& uudet) override {
    const size_t alku = uudet.size();
    VälittäväPortti::Vastaanota(uudet);
    näytteet.insert(näytteet.end(), uudet.begin() + static_cast<long>(alku), uudet.end());
  }

  std::vector<bool> näytteet;
};

class LaiteTesti {
 public:
  explicit LaiteTesti(Malli malli, Polku polku = Polku::Sarja) : polku(polku), siru(malli, kello) {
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

  // The port is pulled out after `n` more line operations (on the FTDI
  // path: bytes on the adapter's pins; its reset pulse is two bytes with
  // TXD low and one that releases it, timed on the clock).
  void Irrota(long n) {
    if (polku == Polku::Sarja) {
      siru.VikaannuOperaatioidenJälkeen(static_cast<int>(n));
    } else {
      sovitin.IrrotaTavujenJälkeen(n);
    }
  }
  // The same `n` operations past a write's reset, not counting the rate
  // measured in its start wait (on the FTDI path bytes that repeat the lines
  // at rest; nothing on the serial path).
  void IrrotaKirjoituksessa(long n) { Irrota(n + KirjoituksenMittaus()); }
  long KirjoituksenMittaus() const {
    if (polku == Polku::Sarja) return 0;
    return FtdiPortti::MittauksenTavut(FtdiPortti::TodellinenTahti(FtdiPortti::kOletusTahti),
                                       FtdiPortti::OdotuksenMittausMs(kKirjoituksenAlkuviive));
  }
  // A write's wait after its first reset, which holds the rate measurement.
  static constexpr uint32_t kKirjoituksenAlkuviive = 1000;

  Portti& Valittu() { return polku == Polku::Sarja ? static_cast<Portti&>(siru) : ftdi; }

  // Declared in this order: each refers to those above it.
  Polku polku;
  TestiKello kello;
  SimuloituSiru siru;
  SimuloituFtdi sovitin{siru, kello};
  FtdiPortti ftdi{sovitin, "", FtdiPortti::kOletusTahti, &kello};
  NäyteLoki loki{Valittu()};
  OhjelmoijaTila tila;
  TestiIkkuna ikkuna;
  Linkki linkki{loki, kello, tila, ikkuna};
};

}  // namespace sirutin::testi
