// SPDX-License-Identifier: GPL-3.0-or-later
// Full writes with verification of the newer families on the simulated chip
// in simulated time: a 16F877A on the chip as the port itself (native) and
// behind the FTDI adapter in bit-bang mode at a 1 ms USB round trip, and a
// 16F628A native. Every program word, ID word, the configuration word and
// every EEPROM byte are written.
//
// Reported per case (the benchmark's own time is the job's simulated time):
//   s          simulated seconds of the whole job (erase, write, read-back)
//   raja_s     the goal: 16F877A 8 s (through FTDI no slower than native),
//              16F628A 12 s
//   lattia_s   the floor: the erase waits, and the family's wait after every
//              block, group or word and every EEPROM byte
//   per_lattia s / lattia_s

#include <benchmark/benchmark.h>

#include "device/ohjelmoi.h"
#include "fakes/testi_ikkuna.h"
#include "link/ftdi_portti.h"
#include "link/linkki.h"
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"

namespace sirutin {
namespace {

// Every location of the chip set, none of them erased.
void TäysiKuva(OhjelmoijaTila& tila, const Piiri& p) {
  for (int a = 0; a < p.ohjelmaKoko; ++a) {
    tila.OhjelmaMuisti[a] = {static_cast<int16_t>((a * 37 + 11) & 0x3FFF), true};
  }
  for (int j = 0; j < 4; ++j) tila.KonfigMuisti[j] = {static_cast<int16_t>(j + 1), true};
  tila.KonfigMuisti[osoite::kKonfigSana] = {static_cast<int16_t>(p.konfig[0].tyhjä & ~0x04), true};
  for (int h = 0; h < p.dataKoko; ++h) {
    tila.DataMuisti[h] = {static_cast<int16_t>((h * 5 + 1) & 0xFF), true};
  }
  tila.OhjelmaLoppu = static_cast<int16_t>(p.ohjelmaKoko - 1);
  tila.DataMaara = static_cast<int16_t>(p.dataKoko);
}

double Ms(uint32_t mikrot) {
  return ((mikrot + 999) / 1000) / 1000.0;
}

// The waits the family's write cannot avoid.
double Lattia(const Piiri& p) {
  const Ajat& m = p.maksimi;
  switch (p.kirjoitus) {
    case Kirjoitustapa::Lohko8:
      return Ms(m.piiriPoisto) + p.ohjelmaKoko / 8 * Ms(p.tyypillinen.ohjelma) + 2 * Ms(m.ohjelma) +
             p.dataKoko * Ms(p.tyypillinen.data);
    case Kirjoitustapa::Lohko4:
      return Ms(m.piiriPoisto) + (p.ohjelmaKoko / 4 + 2) * Ms(m.ohjelma) + p.dataKoko * Ms(m.data);
    default:
      return 2 * Ms(m.bulkPoisto) + (p.ohjelmaKoko + 5) * Ms(m.ohjelma) + p.dataKoko * Ms(m.data);
  }
}

void Kirjoitus(benchmark::State& state, Malli malli, bool ftdi, double raja) {
  const Piiri& piiri = PiirinRivi(malli);
  double sekunnit = 0;
  for (auto _ : state) {
    HyppäväKello kello;
    SimuloituSiru siru(malli, kello);
    siru.Nauhoita(false);
    SimuloituFtdi::Asetukset asetukset;
    asetukset.kierrosaikaUs = 1000;
    SimuloituFtdi sovitin(siru, kello, asetukset);
    // With the clock, so that the rate is measured at the opening as in a
    // real job.
    FtdiPortti ftdiPortti(sovitin, "", FtdiPortti::kOletusTahti, &kello);
    Portti& portti = ftdi ? static_cast<Portti&>(ftdiPortti) : siru;
    OhjelmoijaTila tila;
    testi::TestiIkkuna ikkuna;
    tila.PorttiNumero = 1;
    ikkuna.pic = MallinRyhmä(malli);
    Linkki linkki(portti, kello, tila, ikkuna);
    TäysiKuva(tila, piiri);
    const bool onnistui = Ohjelmoi(tila, linkki, ikkuna, malli) == KirjoituksenTulos::Valmis &&
                          siru.Rikkeet().empty();
    if (!onnistui) state.SkipWithError("the write failed");
    sekunnit = kello.GetTickCount() / 1000.0;
    state.SetIterationTime(sekunnit);
  }
  state.counters["s"] = sekunnit;
  state.counters["raja_s"] = raja;
  state.counters["lattia_s"] = Lattia(piiri);
  state.counters["per_lattia"] = sekunnit / Lattia(piiri);
}

BENCHMARK_CAPTURE(Kirjoitus, natiivi_16f877a, Malli::PIC16F877A, false, 8.0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Kirjoitus, ftdi_1ms_16f877a, Malli::PIC16F877A, true, 8.0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Kirjoitus, natiivi_16f628a, Malli::PIC16F628A, false, 12.0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace sirutin
