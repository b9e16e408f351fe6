// SPDX-License-Identifier: GPL-3.0-or-later
// What a line operation costs: the link's own work on a port that does
// nothing, the system calls the real port makes per word, and how closely
// and how cheaply the millisecond wait keeps its time.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "fakes/testi_ikkuna.h"
#include "link/kello.h"
#include "link/linkki.h"
#include "link/sarjaportti.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {
namespace {

// A port that only counts its line operations: what is left is the link's
// own cost per word.
class NollaPortti final : public Portti {
 public:
  bool PortOpen() const override { return true; }
  bool Avaa() override { return true; }
  void Sulje() override {}
  void CommPort(int16_t) override {}
  void RTSEnable(bool) override { ++toiminnot; }
  void DTREnable(bool) override { ++toiminnot; }
  bool CTSHolding() override {
    ++toiminnot;
    return false;
  }
  bool Output() override { return true; }
  bool OdotaLähetys() override { return true; }
  bool LinjaVika() const override { return false; }
  std::string Syy() const override { return {}; }

  int64_t toiminnot = 0;
};

// Counts the line calls and succeeds without touching the descriptor (a
// pseudo-terminal has no modem lines and would refuse them).
class LaskevatKutsut final : public LinjaKutsut {
 public:
  int ioctl(int, unsigned long pyyntö, int* arvo) override {
    ++kutsut;
    if (pyyntö == TIOCMGET) *arvo = TIOCM_CTS;
    return 0;
  }
  int64_t kutsut = 0;
};

// The link's pieces around a port, for benchmarks that need no real time.
struct Kokoonpano {
  explicit Kokoonpano(Portti& portti) : linkki(portti, kello, tila, ikkuna) {}
  OhjelmoijaTila tila;
  TestiKello kello;
  testi::TestiIkkuna ikkuna;
  Linkki linkki;
};

void BM_SanaNollaportille(benchmark::State& state) {
  NollaPortti portti;
  Kokoonpano k(portti);
  int16_t sana = 0;
  for (auto _ : state) {
    k.linkki.LähetäSana(sana);
    sana = static_cast<int16_t>((sana + 0x1357) & 0x3FFF);
  }
  state.counters["linjaoperaatiot"] =
      benchmark::Counter(static_cast<double>(portti.toiminnot), benchmark::Counter::kIsRate);
  state.counters["operaatiot/sana"] =
      benchmark::Counter(static_cast<double>(portti.toiminnot), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SanaNollaportille);

void BM_LukuNollaportilta(benchmark::State& state) {
  NollaPortti portti;
  Kokoonpano k(portti);
  for (auto _ : state) benchmark::DoNotOptimize(k.linkki.LueSana());
  state.counters["linjaoperaatiot"] =
      benchmark::Counter(static_cast<double>(portti.toiminnot), benchmark::Counter::kIsRate);
  state.counters["operaatiot/luku"] =
      benchmark::Counter(static_cast<double>(portti.toiminnot), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LukuNollaportilta);

// The real port on a pseudo-terminal with the calls counted: one system call
// per line operation, 48 per data word. Also reported: 18 per command and 47
// per read after its command.
void BM_KutsutSanaaKohden(benchmark::State& state) {
  const int isäntä = posix_openpt(O_RDWR | O_NOCTTY);
  char orja[128] = {};
  if (isäntä < 0 || grantpt(isäntä) != 0 || unlockpt(isäntä) != 0 ||
      ptsname_r(isäntä, orja, sizeof orja) != 0) {
    state.SkipWithError("no pseudo-terminal");
    if (isäntä >= 0) close(isäntä);
    return;
  }
  LaskevatKutsut kutsut;
  {
    Sarjaportti portti(Sarjaportti::OletusNimi, &kutsut);
    portti.AsetaLaite(orja);
    if (!portti.Avaa()) {
      state.SkipWithError(portti.Syy().c_str());
    } else {
      Kokoonpano k(portti);
      kutsut.kutsut = 0;
      for (auto _ : state) k.linkki.LähetäSana(0x2AAA);
      state.counters["kutsut/sana"] = benchmark::Counter(static_cast<double>(kutsut.kutsut),
                                                         benchmark::Counter::kAvgIterations);

      kutsut.kutsut = 0;
      k.linkki.LähetäKomento(komento::kLueOhjelma);
      const int64_t komennolle = kutsut.kutsut;
      kutsut.kutsut = 0;
      benchmark::DoNotOptimize(k.linkki.LueSana());
      state.counters["kutsut/komento"] = static_cast<double>(komennolle);
      state.counters["kutsut/luku"] = static_cast<double>(kutsut.kutsut - komennolle);
    }
  }
  close(isäntä);
}
BENCHMARK(BM_KutsutSanaaKohden);

double CpuMs() {
  rusage käyttö{};
  getrusage(RUSAGE_SELF, &käyttö);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(käyttö.ru_utime) + ms(käyttö.ru_stime);
}

// Viive on the real clock: how far past the requested time it returns, and
// how much processor it burns per second of waiting.
void BM_Viive(benchmark::State& state) {
  const auto odota = static_cast<int32_t>(state.range(0));
  NollaPortti portti;
  OhjelmoijaTila tila;
  TodellinenKello kello;
  testi::TestiIkkuna ikkuna;
  Linkki linkki(portti, kello, tila, ikkuna);

  double ylitys = 0, suurin = 0, cpu = 0, seinä = 0;
  int vaihe = 0;
  for (auto _ : state) {
    // A wait that starts right after the previous one ended starts just past
    // a tick and always takes the longest; callers start anywhere within a
    // millisecond, so each wait here starts at a different point of one.
    state.PauseTiming();
    vaihe = (vaihe + 379) % 1000;
    std::this_thread::sleep_for(std::chrono::microseconds(vaihe));
    state.ResumeTiming();
    const double cpuAlku = CpuMs();
    const auto alku = std::chrono::steady_clock::now();
    linkki.Viive(odota);
    const std::chrono::duration<double, std::milli> kesto = std::chrono::steady_clock::now() - alku;
    cpu += CpuMs() - cpuAlku;
    seinä += kesto.count();
    ylitys += kesto.count() - odota;
    suurin = std::max(suurin, kesto.count() - odota);
  }
  state.counters["ylitys_ms"] = benchmark::Counter(ylitys, benchmark::Counter::kAvgIterations);
  state.counters["ylitys_max_ms"] = suurin;
  state.counters["cpu_ms/s"] = seinä > 0 ? cpu / (seinä / 1000.0) : 0.0;
}
BENCHMARK(BM_Viive)->Arg(1)->Arg(5)->Arg(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sirutin
