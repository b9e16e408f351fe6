// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/arvio.h"

#include "device/sirun_luku.h"

namespace sirutin {

namespace {

using namespace linjaoperaatiot;

constexpr long kLuettuSana = kKomento + kLuku;
// Load, word, Begin Erase/Programming Cycle.
constexpr long kKirjoitettuSana = kKomento + kSana + kKomento;
constexpr long kLataaKonfig = kKomento + kSana;
// Increments from 0x2007 (write) and 0x2008 (read) to 0x2800.
constexpr long kKirjoituksenVäli = 0x2800 - 0x2007;
constexpr long kLuvunVäli = 0x2800 - 0x2008;

// Viive(n) ends on the first tick more than n ms after its start: n + 0.5 ms
// on average.
double Viive(double ms) {
  return ms + 0.5;
}
// The wait after each written word: the row's burn delay on a chip whose
// write erases word by word, its longest program write on the others.
double Polttoviive(Malli malli) {
  const Piiri& piiri = PiirinRivi(malli);
  if (piiri.poisto == Poistotapa::Sanoittain) return piiri.polttoviive;
  return piiri.maksimi.ohjelma / 1000.0;
}
// The wait for the reset byte: the byte itself (10 bits at 300 bit/s), then
// one more byte time.
constexpr double kResetinOdotus = 34 + 34.5;
constexpr double kAlkuviive = 1000;

}  // namespace

Työmäärä KirjoituksenTyömäärä(Malli malli) {
  const long sanat = MallinOhjelmaKoko(malli);
  const long tavut = MallinDataKoko(malli);
  const double poltto = Polttoviive(malli);
  Työmäärä työ;
  // Program word: written, read back, then Increment Address.
  työ.linjaoperaatiot += sanat * (kKirjoitettuSana + kLuettuSana + kKomento);
  // Load Configuration, four ID words each with its increment, three increments,
  // the configuration word read back.
  työ.linjaoperaatiot += kLataaKonfig + 4 * (kKirjoitettuSana + kKomento) + 3 * kKomento +
                         kKirjoitettuSana + kLuettuSana;
  työ.linjaoperaatiot += kKirjoituksenVäli * kKomento;
  työ.linjaoperaatiot += tavut * (kKirjoitettuSana + kLuettuSana + kKomento);
  työ.odotusMs = Viive(kAlkuviive) + static_cast<double>(sanat + 4 + 1 + tavut) * Viive(poltto);
  return työ;
}

Työmäärä LuvunTyömäärä(Malli malli) {
  const long sanat = MallinOhjelmaKoko(malli);
  const long tavut = MallinDataKoko(malli);
  Työmäärä työ;
  työ.linjaoperaatiot = kAloituksenOperaatiot;
  työ.linjaoperaatiot += sanat * (kLuettuSana + kKomento);
  // Load Configuration, the eight locations 0x2000-0x2007 of which five are read.
  työ.linjaoperaatiot += kLataaKonfig + 8 * kKomento + 5 * kLuettuSana;
  työ.linjaoperaatiot += kLuvunVäli * kKomento;
  työ.linjaoperaatiot += tavut * (kLuettuSana + kKomento);
  työ.odotusMs = kResetinOdotus;
  return työ;
}

double Kesto(const Työmäärä& työ, double operaatioSekunteina) {
  return static_cast<double>(työ.linjaoperaatiot) * operaatioSekunteina + työ.odotusMs / 1000.0;
}

}  // namespace sirutin
