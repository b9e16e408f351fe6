// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the command-line tests: a temporary folder, small HEX files
// made record by record, and a run of the built sirutin-cli with its output
// and exit status.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hex/lataa.h"
#include "state/ohjelmoija_tila.h"
#include "state/viestit.h"

namespace sirutin::testi {

namespace fs = std::filesystem;

// The built sirutin-cli, or the copy that SIRUTIN_CLI names in the
// environment: tests/tavallisena.cmake runs the cases from copies where the
// user nobody cannot reach the build folder.
inline const char* SirutinCli() {
  const char* kopio = std::getenv("SIRUTIN_CLI");
  return kopio != nullptr && *kopio != '\0' ? kopio : SIRUTIN_CLI;
}

// A folder of its own for each test, removed afterwards.
class TilapäinenKansio {
 public:
  TilapäinenKansio() {
    std::string malli = (fs::temp_directory_path() / "sirutin_cli_XXXXXX").string();
    if (mkdtemp(malli.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    polku_ = malli;
  }
  ~TilapäinenKansio() {
    std::error_code virhe;
    fs::remove_all(polku_, virhe);
  }
  const fs::path& polku() const { return polku_; }
  std::string operator/(const std::string& nimi) const { return (polku_ / nimi).string(); }

 private:
  fs::path polku_;
};

inline std::string LueTiedosto(const std::string& polku) {
  std::ifstream virta(polku, std::ios::binary);
  std::ostringstream sisältö;
  sisältö << virta.rdbuf();
  return sisältö.str();
}

inline void KirjoitaTiedosto(const std::string& polku, const std::string& sisältö) {
  std::ofstream(polku, std::ios::binary) << sisältö;
}

// One Intel HEX record with its checksum.
inline std::string Tietue(int tavuosoite, const std::vector<int>& tavut, int tyyppi = 0) {
  char kenttä[16];
  int summa = static_cast<int>(tavut.size()) + (tavuosoite >> 8) + (tavuosoite & 0xFF) + tyyppi;
  std::snprintf(kenttä, sizeof kenttä, ":%02X%04X%02X", static_cast<unsigned>(tavut.size()),
                static_cast<unsigned>(tavuosoite), static_cast<unsigned>(tyyppi));
  std::string rivi = kenttä;
  for (int tavu : tavut) {
    std::snprintf(kenttä, sizeof kenttä, "%02X", static_cast<unsigned>(tavu));
    rivi += kenttä;
    summa += tavu;
  }
  std::snprintf(kenttä, sizeof kenttä, "%02X\r\n",
                static_cast<unsigned>((256 - summa % 256) % 256));
  return rivi + kenttä;
}

// A controller image as a test states it; only what is given goes into the file.
struct Kuva {
  std::map<int, int> ohjelma;  // word address -> word
  std::map<int, int> id;       // ID word 0-3 -> word
  std::optional<int> konfig;
  std::map<int, int> data;  // EEPROM address -> byte

  std::string Hex() const {
    std::string teksti;
    for (auto [osoite, sana] : ohjelma) teksti += Tietue(2 * osoite, {sana & 0xFF, sana >> 8});
    for (auto [j, sana] : id) teksti += Tietue(0x4000 + 2 * j, {sana & 0xFF, sana >> 8});
    if (konfig) teksti += Tietue(0x400E, {*konfig & 0xFF, *konfig >> 8});
    for (auto [h, tavu] : data) teksti += Tietue(0x4200 + 2 * h, {tavu, 0});
    return teksti + ":00000001FF\r\n";
  }
};

// Keeps the loader's messages for the test to look at.
class HiljaisetViestit final : public Viestit {
 public:
  void Virheviesti(const std::string& viesti) override { viestit.push_back(viesti); }
  std::vector<std::string> viestit;
};

// Loads a file written by sirutin-cli with the core's own loader.
inline std::unique_ptr<OhjelmoijaTila> Lataa(const std::string& polku) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  HiljaisetViestit viestit;
  EXPECT_TRUE(LataaTiedosto(*tila, viestit, polku)) << polku;
  return tila;
}

struct Ajo {
  int koodi = -1;  // exit status; 128 + the signal when a signal ended it
  std::string ulos;
  std::string virheet;
};

// Limits a run sets on its process, as `ulimit` would in a shell.
struct Rajat {
  rlim_t tiedostonKoko = RLIM_INFINITY;  // bytes, as `ulimit -f` sets it (in blocks)
  unsigned sekunnit = 0;                 // SIGALRM ends a run that hangs (128 + 14); 0 = no limit
};

// Runs sirutin-cli in `kansio` with `argumentit`, standard output and error
// caught in files (so neither is a terminal, as in a script).
inline Ajo AjaCli(const std::vector<std::string>& argumentit, const fs::path& kansio,
                  const Rajat& rajat = {}) {
  const std::string ulos = (kansio / ".ulos").string();
  const std::string virheet = (kansio / ".virheet").string();
  const char* ohjelma = SirutinCli();
  const pid_t lapsi = fork();
  if (lapsi == 0) {
    if (chdir(kansio.c_str()) != 0) _exit(120);
    const int u = open(ulos.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int v = open(virheet.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (u < 0 || v < 0 || dup2(u, 1) < 0 || dup2(v, 2) < 0) _exit(121);
    if (rajat.tiedostonKoko != RLIM_INFINITY) {
      const rlimit raja{rajat.tiedostonKoko, rajat.tiedostonKoko};
      if (setrlimit(RLIMIT_FSIZE, &raja) != 0) _exit(123);
    }
    if (rajat.sekunnit > 0) alarm(rajat.sekunnit);  // survives the exec
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ohjelma));
    for (const auto& a : argumentit) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ohjelma, argv.data());
    _exit(122);
  }
  Ajo ajo;
  int tila = 0;
  if (lapsi < 0 || waitpid(lapsi, &tila, 0) != lapsi) {
    ADD_FAILURE() << "could not run " << ohjelma;
    return ajo;
  }
  ajo.koodi = WIFEXITED(tila) ? WEXITSTATUS(tila) : 128 + WTERMSIG(tila);
  ajo.ulos = LueTiedosto(ulos);
  ajo.virheet = LueTiedosto(virheet);
  fs::remove(ulos);
  fs::remove(virheet);
  return ajo;
}

inline std::vector<std::string> Rivit(const std::string& teksti) {
  std::vector<std::string> rivit;
  std::istringstream virta(teksti);
  for (std::string rivi; std::getline(virta, rivi);) rivit.push_back(rivi);
  return rivit;
}

}  // namespace sirutin::testi
