// SPDX-License-Identifier: GPL-3.0-or-later
// A programmer behind a USB adapter, on the simulated chip in simulated time:
// the ordinary path (every line operation and the reset byte one USB control
// transfer) against the FTDI adapter in bit-bang mode (a whole line program
// per transfer, the burn delay inside it), for a full write with
// verification of a 16F877 and of a 16F84 and a full read of a 16F877, at a
// full-speed USB round trip of 1 ms and a high-speed one of 0.125 ms.
//
// Reported per case (the benchmark's own time is the FTDI path's simulated
// time):
//   ftdi_s, tavallinen_s   simulated seconds of the job on each path
//   nopeutus               tavallinen_s / ftdi_s
//   ftdi_siirrot_per_sana, tavallinen_siirrot_per_sana
//                          transfers per written or read location
//   lattia_s               the floor: for a write the start wait, the nominal
//                          burn delay of every word and one round trip per
//                          word; for a read the reset wait and the read's line
//                          states at the default rate
//   ftdi_per_lattia        ftdi_s / lattia_s
//   avaus_s, ilman_avausta_s
//                          of ftdi_s, the opening and the job after it (the
//                          rate is measured in the job, a write's in its
//                          start wait)
//   suoritin_osuus         the program's CPU time on the FTDI path as a fraction of
//                          ftdi_s (goal for a write: under 0.05). The simulated
//                          adapter never waits in real time, so this is the
//                          host's own work per second of job: what the program
//                          costs a core while a real adapter runs the job
//                          (the real backend sleeps in libusb's event wait
//                          between transfers).
// The FTDI path runs at FtdiPortti's default rate, 250 000 line states a
// second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "device/lue.h"
#include "device/ohjelmoi.h"
#include "fakes/testi_ikkuna.h"
#include "link/ftdi_portti.h"
#include "link/linkki.h"
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"
#include "taysi_kuva.h"

namespace sirutin {
namespace {

// A USB serial adapter used the ordinary way: each line operation and the
// reset byte is a control transfer of one round trip, after which it has
// taken effect on the chip.
class UsbSarjasovitin final : public VälittäväPortti {
 public:
  UsbSarjasovitin(SimuloituSiru& siru, SiirrettäväKello& kello, double kierrosUs)
      : VälittäväPortti(siru), kello_(kello), kierrosUs_(kierrosUs) {}

  void RTSEnable(bool päällä) override {
    Siirto();
    VälittäväPortti::RTSEnable(päällä);
  }
  void DTREnable(bool päällä) override {
    Siirto();
    VälittäväPortti::DTREnable(päällä);
  }
  bool CTSHolding() override {
    Siirto();
    return VälittäväPortti::CTSHolding();
  }
  bool Output() override {
    Siirto();
    return VälittäväPortti::Output();
  }

  long siirrot = 0;

 private:
  void Siirto() {
    ++siirrot;
    const uint32_t nyt = kello_.GetTickCount();
    if (nyt != kelloMs_) {  // a wait of the host in between
      kelloMs_ = nyt;
      mikrot_ = 0;
    }
    mikrot_ += kierrosUs_;
    while (mikrot_ >= 1000) {
      mikrot_ -= 1000;
      kello_.Siirrä(1);
      ++kelloMs_;
    }
  }

  SiirrettäväKello& kello_;
  double kierrosUs_;
  uint32_t kelloMs_ = 0;
  double mikrot_ = 0;
};

// The CPU time the process has used, in seconds.
double Suoritinaika() {
  timespec aika{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &aika);
  return static_cast<double>(aika.tv_sec) + static_cast<double>(aika.tv_nsec) / 1e9;
}

struct Tulos {
  double lyhinOdotus = 0;  // the shortest time from a Begin to the next clock, in seconds
  double sekunnit = 0;
  double suoritin = 0;  // CPU seconds
  double avaus = 0;     // simulated seconds of the FTDI port's opening (its rate measurement)
  long siirrot = 0;
  bool onnistui = false;
};

// One job on a fresh chip of `malli` with its own option selected.
Tulos Aja(Malli malli, bool ftdi, double kierrosUs, bool luku, uint32_t uudelleenUs = 0) {
  HyppäväKello kello;
  SimuloituSiru siru(malli, kello);
  siru.Nauhoita(false);
  SimuloituFtdi::Asetukset asetukset;
  asetukset.kierrosaikaUs = static_cast<uint32_t>(kierrosUs);
  asetukset.uudelleenUs = uudelleenUs;
  SimuloituFtdi sovitin(siru, kello, asetukset);
  FtdiPortti ftdiPortti(sovitin, "", FtdiPortti::kOletusTahti, &kello);
  UsbSarjasovitin sarja(siru, kello, kierrosUs);
  Portti& portti = ftdi ? static_cast<Portti&>(ftdiPortti) : sarja;

  OhjelmoijaTila tila;
  testi::TestiIkkuna ikkuna;
  tila.PorttiNumero = 1;
  ikkuna.pic = MallinRyhmä(malli);
  Linkki linkki(portti, kello, tila, ikkuna);
  Tulos tulos;
  const double alku = Suoritinaika();
  if (ftdi) {
    // Opened here rather than by the job's reset, to tell its time apart.
    ftdiPortti.CommPort(tila.PorttiNumero);
    ftdiPortti.Avaa();
    tulos.avaus = kello.GetTickCount() / 1000.0;
  }
  if (luku) {
    tulos.onnistui = LueKontrolleri(tila, linkki, ikkuna) == LuvunTulos::Valmis;
  } else {
    penkki::TäytäKuva(tila, ikkuna.pic);
    tulos.onnistui = Ohjelmoi(tila, linkki, ikkuna) == KirjoituksenTulos::Valmis;
  }
  tulos.suoritin = Suoritinaika() - alku;
  tulos.onnistui = tulos.onnistui && siru.Rikkeet().empty();
  tulos.sekunnit = kello.GetTickCount() / 1000.0;
  tulos.siirrot = ftdi ? ftdiPortti.Siirtoja() : sarja.siirrot;
  const auto& odotukset = sovitin.AloitustenOdotukset();
  if (!odotukset.empty()) {
    tulos.lyhinOdotus = *std::min_element(odotukset.begin(), odotukset.end()) / 1e6;
  }
  return tulos;
}

// Written words or read locations: program memory, the ID words and the
// configuration word, the data EEPROM.
int Paikkoja(Malli malli) {
  const MuistiRajat rajat = kRajat[MallinRyhmä(malli)];
  return (rajat.OhjelmaLoppu + 1) + 5 + (rajat.DataLoppu + 1);
}

// A read streams: its floor is the reset and its line states at the default
// rate, a location's read command, read and increment (69 line states) and
// the increments over 0x2005-0x2006 and up to the EEPROM.
double LuvunLattia(int paikkoja) {
  const double tiloja = paikkoja * 69.0 + (3 + 0x2800 - 0x2008) * 18.0;
  return 0.034 + tiloja / FtdiPortti::TodellinenTahti(FtdiPortti::kOletusTahti);
}

void Vertaa(benchmark::State& state, Malli malli, bool luku) {
  const double kierrosUs = static_cast<double>(state.range(0));
  const int paikkoja = Paikkoja(malli);
  const double viive = PiirinRivi(malli).polttoviive / 1000.0;
  const double kierros = kierrosUs / 1e6;
  const double lattia = luku ? LuvunLattia(paikkoja) : 1.0 + paikkoja * (viive + kierros);

  Tulos ftdi, tavallinen;
  for (auto _ : state) {
    ftdi = Aja(malli, true, kierrosUs, luku);
    tavallinen = Aja(malli, false, kierrosUs, luku);
    if (!ftdi.onnistui || !tavallinen.onnistui) state.SkipWithError("the job failed");
    state.SetIterationTime(ftdi.sekunnit);
  }
  state.counters["ftdi_s"] = ftdi.sekunnit;
  state.counters["tavallinen_s"] = tavallinen.sekunnit;
  state.counters["nopeutus"] = tavallinen.sekunnit / ftdi.sekunnit;
  state.counters["ftdi_siirrot_per_sana"] = static_cast<double>(ftdi.siirrot) / paikkoja;
  state.counters["tavallinen_siirrot_per_sana"] =
      static_cast<double>(tavallinen.siirrot) / paikkoja;
  state.counters["lattia_s"] = lattia;
  // The physical floor of a write: the 1 s start wait and the burn delays,
  // with no line state or round trip at all.
  if (!luku) {
    state.counters["fyysinen_lattia_s"] = 1.0 + paikkoja * viive;
    state.counters["ftdi_per_fyysinen"] = ftdi.sekunnit / (1.0 + paikkoja * viive);
  }
  state.counters["ftdi_per_lattia"] = ftdi.sekunnit / lattia;
  state.counters["suoritin_osuus"] = ftdi.suoritin / ftdi.sekunnit;
  state.counters["avaus_s"] = ftdi.avaus;
  state.counters["ilman_avausta_s"] = ftdi.sekunnit - ftdi.avaus;
}

// The FTDI path alone on a slower bus: the round trip (the argument, in
// microseconds) and a gap of half of it before the host queues each IN
// transfer again (as many IN transfers queued as the backends keep). Reported: the job's simulated
// seconds, the floor (for a write the physical one: the start wait and the
// burn delays; for a read as above) and the ratio, and the shortest time
// from a Begin to the next clock as a fraction of the job's wait (a write's
// burn delay), which must never fall below 1.
void Väylä(benchmark::State& state, Malli malli, bool luku) {
  const double kierrosUs = static_cast<double>(state.range(0));
  const int paikkoja = Paikkoja(malli);
  const double viive = PiirinRivi(malli).polttoviive / 1000.0;
  const double lattia = luku ? LuvunLattia(paikkoja) : 1.0 + paikkoja * viive;
  Tulos tulos;
  for (auto _ : state) {
    tulos = Aja(malli, true, kierrosUs, luku, static_cast<uint32_t>(kierrosUs / 2));
    if (!tulos.onnistui) state.SkipWithError("the job failed");
    state.SetIterationTime(tulos.sekunnit);
  }
  state.counters["ftdi_s"] = tulos.sekunnit;
  state.counters["lattia_s"] = lattia;
  state.counters["ftdi_per_lattia"] = tulos.sekunnit / lattia;
  state.counters["avaus_s"] = tulos.avaus;
  if (!luku) state.counters["lyhin_odotus_per_viive"] = tulos.lyhinOdotus / viive;
}

// Round trips of 0, 1, 5 and 10 ms, one simulated run each.
void Kierrokset(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(
      benchmark::kSecond);
}

// The rate is measured only when the first wait needs it: a read never, a
// write in its start wait.
BENCHMARK_CAPTURE(Väylä, kirjoitus_16f877, Malli::PIC16F877, false)->Apply(Kierrokset);
BENCHMARK_CAPTURE(Väylä, luku_16f877, Malli::PIC16F877, true)->Apply(Kierrokset);
BENCHMARK_CAPTURE(Väylä, kirjoitus_16f84, Malli::PIC16F84, false)->Apply(Kierrokset);

// The argument is the USB round trip in microseconds.
BENCHMARK_CAPTURE(Vertaa, kirjoitus_16f877, Malli::PIC16F877, false)
    ->Arg(1000)
    ->Arg(250)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Vertaa, kirjoitus_16f84, Malli::PIC16F84, false)
    ->Arg(1000)
    ->Arg(250)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Vertaa, luku_16f877, Malli::PIC16F877, true)
    ->Arg(1000)
    ->Arg(250)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace sirutin
