// SPDX-License-Identifier: GPL-3.0-or-later
// A full write with verification and a full read against the simulated chip
// on the real clock. The write's floor is its mandatory waits: 1000 ms after
// the reset plus the burn delay of every written word (5 ms, 20 ms for the
// 16F84 option). Each wait must last *more* than its time on a millisecond
// counter, so it ends at the first tick past it: up to 1 ms more per word.
// Both floors are reported, with the CPU time against the wall time.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "device/lue.h"
#include "device/ohjelmoi.h"
#include "fakes/testi_ikkuna.h"
#include "sim/simuloitu_siru.h"
#include "taysi_kuva.h"

namespace sirutin {
namespace {

double CpuSekunnit() {
  rusage käyttö{};
  getrusage(RUSAGE_SELF, &käyttö);
  auto s = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
  return s(käyttö.ru_utime) + s(käyttö.ru_stime);
}

template <typename Toiminto>
void Mittaa(benchmark::State& state, Toiminto toiminto, double lattia, double tikkilattia) {
  double seinä = 0, cpu = 0;
  for (auto _ : state) {
    const double cpuAlku = CpuSekunnit();
    const auto alku = std::chrono::steady_clock::now();
    toiminto();
    seinä = std::chrono::duration<double>(std::chrono::steady_clock::now() - alku).count();
    cpu = CpuSekunnit() - cpuAlku;
    state.SetIterationTime(seinä);
  }
  state.counters["seina_s"] = seinä;
  state.counters["lattia_s"] = lattia;
  state.counters["seina_per_lattia"] = lattia > 0 ? seinä / lattia : 0;
  state.counters["seina_per_tikkilattia"] = tikkilattia > 0 ? seinä / tikkilattia : 0;
  state.counters["cpu_per_seina"] = seinä > 0 ? cpu / seinä : 0;
}

// A chip of the model on the real clock, with the matching option selected.
struct Penkki {
  explicit Penkki(Malli malli) : siru(malli, kello) {
    siru.Nauhoita(false);
    tila.PorttiNumero = 1;
    ikkuna.pic = MallinRyhmä(malli);
  }
  TodellinenKello kello;
  SimuloituSiru siru;
  OhjelmoijaTila tila;
  testi::TestiIkkuna ikkuna;
  Linkki linkki{siru, kello, tila, ikkuna};
};

void Kirjoitus(benchmark::State& state, Malli malli) {
  Penkki p(malli);
  OhjelmoijaTila& tila = p.tila;
  penkki::TäytäKuva(tila, p.ikkuna.pic);
  // Program words, ID words, the configuration word, EEPROM bytes.
  const int sanoja = (tila.OhjelmaLoppu + 1) + 4 + 1 + tila.DataMaara;
  const int viive = p.ikkuna.pic == 0 ? 20 : 5;
  Mittaa(
      state,
      [&] {
        if (Ohjelmoi(tila, p.linkki, p.ikkuna) != KirjoituksenTulos::Valmis) {
          state.SkipWithError("the write failed");
        }
      },
      1.0 + sanoja * viive / 1000.0, 1.001 + sanoja * (viive + 1) / 1000.0);
}

void Luku(benchmark::State& state, Malli malli) {
  Penkki p(malli);

  Mittaa(
      state,
      [&] {
        if (LueKontrolleri(p.tila, p.linkki, p.ikkuna) != LuvunTulos::Valmis) {
          state.SkipWithError("the read failed");
        }
      },
      0, 0);
}

BENCHMARK_CAPTURE(Kirjoitus, pic16f877, Malli::PIC16F877)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Kirjoitus, pic16f84, Malli::PIC16F84)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Luku, pic16f877, Malli::PIC16F877)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sirutin
