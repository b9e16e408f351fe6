// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of sirutin-cli, parsed without side effects: the words in,
// the chosen command and its options (or the reason the line is wrong) out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "piirit/malli.h"

namespace sirutin::cli {

enum class Komento {
  Tiedot,
  Kirjoita,
  Lue,
  Tunnista,
  Vertaa,
  Tyhjennä,
  Portit,
  Piirit,
  Ohje,
  Versio
};

// --portti: a numbered port (COM1-COM4, the same names as the window's list),
// a device path, an FTDI adapter in bit-bang mode, or the built-in simulated
// chip, directly or behind a simulated FTDI adapter.
struct PorttiValinta {
  enum class Laji { Numero, Laite, Ftdi, Simuloitu, SimuloituFtdi };
  Laji laji = Laji::Numero;
  int numero = 0;     // 1-4 for COM1-COM4
  std::string laite;  // device path; for ftdi:SARJANUMERO the serial number, empty = the first
  Malli malli = Malli::PIC16F84;
  std::string tilaTiedosto;  // sim:MALLI:TILA, empty = the chip lives for one run only
  // sim:MALLI,LINJA: what the simulated port's data line shows instead of a
  // chip (no chip with a pull-up, no chip, noise); the chip in the socket is
  // then not known, and the jobs identify it as on a real port.
  enum class Linja { Siru, Ylhäällä, Alhaalla, Kohina };
  Linja linja = Linja::Siru;
  long tahti = 0;  // ftdi and sim-ftdi: line states a second (--ftdi-tahti), 0 = the default

  bool Simuloitu() const { return laji == Laji::Simuloitu || laji == Laji::SimuloituFtdi; }
};

// --kalibrointi OSCCAL:BG: the factory calibration of a 629/675 for a chip
// that has lost it, as the program prints it before every erase.
struct AnnettuKalibrointi {
  uint16_t oscCal;  // a RETLW, 0x3400-0x37FF
  int bandGap;      // the band-gap bits as tunnista shows them, 0-3
};

// The options stand for the window's selections, with the window's values on
// a first start as defaults: XT, verification on, correction and watchdog off.
struct Asetukset {
  Komento komento = Komento::Ohje;
  std::string tiedosto;
  std::optional<PorttiValinta> portti;
  std::optional<int> kontrolleri;  // controller option 0-3
  // --kontrolleri naming one chip of the table (any of them, with or without
  // PIC); kontrolleri then holds its option, if it has one.
  std::optional<Malli> piiri;
  int oskillaattori = 1;  // oscillator option 0-3 (LP, XT, HS, RC)
  bool watchdog = false;
  // --oskillaattori or --watchdog was given: the configuration word is to be
  // formed from them, which only some families' words allow.
  bool konfigValinnat = false;
  bool varmistus = true;
  bool korjaus = false;
  bool korvaa = false;
  bool tallennaSuojattu = false;  // lue: save a code-protected chip's zeros too
  bool hiljaa = false;
  bool tyhjyys = false;  // tunnista: read the whole chip and tell whether it is blank
  bool pakota = false;   // kirjoita: write even when the chip names another model
  // kirjoita: write a configuration word that lets the chip run its own code
  // whenever it has power (MCLRE = 0, internal oscillator) on a real port.
  bool salliLukitus = false;
  bool tarkistus =
      true;  // tyhjennä: check the whole chip afterwards, not only the configuration word
  bool tilasto = false;  // print line operations, transfers and duration after the job
  std::optional<AnnettuKalibrointi> kalibrointi;  // kirjoita, tyhjennä

  // The controller option the sequences see: --kontrolleri, else the
  // simulated model's group, else the window's first-start 16F870/1/2.
  int ValittuKontrolleri() const;
  // A job on a chip (all but tiedot, portit, help and version).
  bool Sirutyö() const;
};

struct Jäsennys {
  std::optional<Asetukset> asetukset;  // empty on a usage error
  std::string virhe;                   // the Finnish reason of the usage error
};

// `sanat` are the arguments after the program name.
Jäsennys Jäsennä(const std::vector<std::string>& sanat);

// The parts of a --portti value, or nothing when it names no port.
std::optional<PorttiValinta> JäsennäPortti(const std::string& arvo);

// A --kalibrointi value ("3454:2"), or nothing when it is not one.
std::optional<AnnettuKalibrointi> JäsennäKalibrointi(const std::string& arvo);

}  // namespace sirutin::cli
