// SPDX-License-Identifier: GPL-3.0-or-later
// sirutin-cli: the programmer's write, read and file commands for scripts and
// machines without a display.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "cli/paate_ikkuna.h"

namespace {

bool VirheetPäätteelle() {
#ifdef _WIN32
  return _isatty(2) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sirutin::cli;
#ifdef SIGXFSZ
  // Past a file-size limit (ulimit -f) a write fails with EFBIG instead of
  // ending the program: the save then says why and removes its temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const std::vector<std::string> sanat(argv + 1, argv + argc);
  const Jäsennys jäsennys = Jäsennä(sanat);
  if (!jäsennys.asetukset) {
    std::cerr << "sirutin-cli: " << jäsennys.virhe << "\n"
              << "Ohje: sirutin-cli --help\n";
    return paluu::kVääräKäyttö;
  }
  Ympäristö ympäristö{std::cout, std::cerr, VirheetPäätteelle()};
  const int koodi = Suorita(*jäsennys.asetukset, ympäristö);
  // The job stopped at a request to end and closed its port: now end by the
  // signal itself, as the sender expects.
  if (const int signaali = CtrlC::Lopetussignaali(); signaali != 0) {
    std::cout.flush();
    std::cerr.flush();
    std::signal(signaali, SIG_DFL);
    std::raise(signaali);
  }
  return koodi;
}
