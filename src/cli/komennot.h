// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of sirutin-cli on the core: tiedot loads a file and tells what
// it holds, kirjoita runs the window's write command (on a real port after
// checking the chip), lue the window's read command followed by the save;
// tunnista, vertaa and tyhjennä (sirukomennot.h) go beyond the window.

#include <functional>
#include <ostream>
#include <string>

#include "cli/komentorivi.h"
#include "link/kello.h"

namespace sirutin {
class SimuloituFtdi;
class SimuloituSiru;
}  // namespace sirutin

namespace sirutin::cli {

// Exit statuses.
namespace paluu {
constexpr int kValmis = 0;
constexpr int kEpäonnistui = 1;  // file, port, verification
constexpr int kVääräKäyttö = 2;
constexpr int kKeskeytetty = 130;  // the shells' figure for a stop by Ctrl-C (128 + SIGINT)
}  // namespace paluu

struct Ympäristö {
  std::ostream& ulos;     // the final message of a job
  std::ostream& virheet;  // every other message, and the progress bar
  bool pääte = false;     // `virheet` is a terminal: the bar may be drawn
  // The clock of a simulated chip; nullptr = a clock of its own that moves
  // only when the link waits, so a job on the simulated chip takes no time.
  Kello* simuloidunKello = nullptr;
  // Tests only: the simulated chip goes through the checks that kirjoita
  // makes on a real port.
  bool simuloituTodellisena = false;
  // Tests only: called with the simulated chip and its FTDI adapter (nullptr
  // on a sim: port) once a job has closed its port, to see what it left.
  std::function<void(const SimuloituSiru&, const SimuloituFtdi*)> portinJälkeen = nullptr;
  // Tests only: called with a sim-ftdi port's adapter before it is opened,
  // to give it the bus of the test (SimuloituFtdi::AsetaVäylä).
  std::function<void(SimuloituFtdi&)> sovittimenVäylä = nullptr;
};

// Runs the parsed command line; returns the exit status.
int Suorita(const Asetukset& asetukset, Ympäristö& ympäristö);

std::string OhjeTeksti();
std::string VersioTeksti();

// A refused port's message: the command's own text, the system's cause and,
// for a permission problem on Linux, the usual fix.
std::string PorttiVirhe(const std::string& viesti, const std::string& syy, bool lupaPuuttui);

}  // namespace sirutin::cli
