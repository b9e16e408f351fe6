// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the HEX loader and writer, and the loader's peak memory on
// large input. The VmHWM counter is the process's peak resident size: it stays
// flat over the long-line run because the loader keeps only a line's head.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "hex/lataa.h"
#include "hex/tallenna.h"

namespace sirutin {
namespace {

class Hiljainen : public Viestit {
 public:
  void Virheviesti(const std::string&) override {}
};

// Peak resident set size of the process, in kB.
double HuippuMuisti() {
  std::ifstream tila("/proc/self/status");
  std::string rivi;
  while (std::getline(tila, rivi)) {
    if (rivi.starts_with("VmHWM:")) return std::stod(rivi.substr(6));
  }
  return 0;
}

// Reads a string in place, without the copy an istringstream makes.
class Muistipuskuri : public std::streambuf {
 public:
  explicit Muistipuskuri(const std::string& teksti) {
    char* alku = const_cast<char*>(teksti.data());
    setg(alku, alku, alku + teksti.size());
  }
};

// Produces one record line of about `pituus` bytes without holding it:
// ":10000000" + "01234567"... + "B0" CR LF. The 8 words read from its head
// sum with the checksum B0 to a multiple of 256; the digits in between only
// pass through.
class PitkäRivi : public std::streambuf {
 public:
  explicit PitkäRivi(std::size_t pituus) : jäljellä_(pituus) {
    for (std::size_t i = 0; i < kKoko; ++i) toisto_[i] = "01234567"[i % 8];
    static const char kAlku[] = ":10000000";
    std::copy(kAlku, kAlku + 9, alku_);
    std::copy(toisto_, toisto_ + kKoko - 9, alku_ + 9);
    setg(alku_, alku_, alku_ + kKoko);
    jäljellä_ -= std::min(jäljellä_, kKoko);
  }

 protected:
  int_type underflow() override {
    if (jäljellä_ > 0) {
      const std::size_t n = std::min(jäljellä_, kKoko);
      setg(toisto_, toisto_, toisto_ + n);
      jäljellä_ -= n;
    } else if (!hännässä_) {
      setg(häntä_, häntä_, häntä_ + 4);
      hännässä_ = true;
    } else {
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  static constexpr std::size_t kKoko = std::size_t{1} << 16;
  char alku_[kKoko];
  char toisto_[kKoko];
  char häntä_[4] = {'B', '0', '\r', '\n'};
  std::size_t jäljellä_;
  bool hännässä_ = false;
};

OhjelmoijaTila Täysi16F877() {
  OhjelmoijaTila tila;
  tila.OhjelmaLoppu = kRajat[3].OhjelmaLoppu;
  tila.DataLoppu = kRajat[3].DataLoppu;
  for (int k = 0; k <= tila.OhjelmaLoppu; ++k) {
    tila.OhjelmaMuisti[k] = {static_cast<int16_t>((k * 37) & 0x3FFF), true};
  }
  for (int k : {0, 1, 2, 3, 7}) tila.KonfigMuisti[k] = {0x3FFF, true};
  for (int k = 0; k <= tila.DataLoppu; ++k) tila.DataMuisti[k] = {static_cast<int16_t>(k), true};
  return tila;
}

// Loads `teksti` from memory on every iteration: MB/s and peak memory.
void MittaaLataus(benchmark::State& state, const std::string& teksti) {
  OhjelmoijaTila tila;
  Hiljainen viestit;
  for (auto _ : state) {
    Muistipuskuri puskuri(teksti);
    std::istream virta(&puskuri);
    if (!LataaVirrasta(tila, viestit, virta)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(tila.OhjelmaLoppu);
    benchmark::DoNotOptimize(tila.DataMaara);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * teksti.size()));
  state.counters["VmHWM_kB"] = HuippuMuisti();
}

void BM_Lataa16F877(benchmark::State& state) {
  MittaaLataus(state, HexTeksti(Täysi16F877()));
}
BENCHMARK(BM_Lataa16F877);

void BM_HexTeksti16F877(benchmark::State& state) {
  const OhjelmoijaTila tila = Täysi16F877();
  std::size_t koko = 0;
  for (auto _ : state) {
    const std::string teksti = HexTeksti(tila);
    koko = teksti.size();
    benchmark::DoNotOptimize(teksti.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * koko));
}
BENCHMARK(BM_HexTeksti16F877);

// The whole save: text, temporary file, fsync and rename.
void BM_TallennaTiedosto16F877(benchmark::State& state) {
  const OhjelmoijaTila tila = Täysi16F877();
  const std::filesystem::path kansio =
      std::filesystem::temp_directory_path() / ("sirutin_hex_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(kansio);
  const std::string kohde = (kansio / "16f877.hex").string();
  for (auto _ : state) {
    if (!TallennaTiedosto(tila, kohde)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * std::filesystem::file_size(kohde)));
  std::filesystem::remove_all(kansio);
}
BENCHMARK(BM_TallennaTiedosto16F877)->Unit(benchmark::kMillisecond);

// One record line of 256 MB streamed through the loader.
void BM_LataaPitkäRivi(benchmark::State& state) {
  const auto pituus = static_cast<std::size_t>(state.range(0)) << 20;
  OhjelmoijaTila tila;
  Hiljainen viestit;
  for (auto _ : state) {
    auto rivi = std::make_unique<PitkäRivi>(pituus);
    std::istream virta(rivi.get());
    if (!LataaVirrasta(tila, viestit, virta)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pituus));
  state.counters["VmHWM_kB"] = HuippuMuisti();
}
BENCHMARK(BM_LataaPitkäRivi)->Arg(256)->Unit(benchmark::kMillisecond);

// About 40 MB of valid records (program, configuration and data windows),
// made in memory once.
const std::string& SuuriTiedosto() {
  static const std::string teksti = [] {
    std::string t;
    t.reserve(41u << 20);
    char rivi[64];
    for (unsigned n = 0; t.size() < (40u << 20); ++n) {
      unsigned osoite;
      switch (n % 4) {
        case 0:
        case 1:
          osoite = (n * 0x10u) & 0x3FF0u;  // program memory
          break;
        case 2:
          osoite = 0x4000;  // ID words
          break;
        default:
          osoite = 0x4200u + ((n * 0x10u) & 0x1F0u);  // data EEPROM
      }
      unsigned summa = 0x10 + (osoite >> 8) + (osoite & 0xFF);
      int pituus = std::snprintf(rivi, sizeof rivi, ":10%04X00", osoite);
      for (int i = 0; i < 8; ++i) {
        const unsigned sana = (n + static_cast<unsigned>(i) * 0x101u) & 0x3FFFu;
        pituus +=
            std::snprintf(rivi + pituus, sizeof rivi - pituus, "%02X%02X", sana & 0xFF, sana >> 8);
        summa += (sana & 0xFF) + (sana >> 8);
      }
      std::snprintf(rivi + pituus, sizeof rivi - pituus, "%02X\r\n",
                    (0x100 - (summa & 0xFF)) & 0xFF);
      t += rivi;
    }
    t += ":00000001FF\r\n";
    return t;
  }();
  return teksti;
}

void BM_LataaSuuri(benchmark::State& state) {
  MittaaLataus(state, SuuriTiedosto());
}
BENCHMARK(BM_LataaSuuri)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sirutin
