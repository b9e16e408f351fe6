// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A job's failures as codes with their parameters. A front end shows a code
// through Viestit::Virheilmoitus, whose text comes from VirheTeksti, the one
// Finnish text of each code (virhetekstit.cpp); a front end adds only what it
// alone knows (the port's own cause), by the code and never by comparing texts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "piirit/piirit.h"

namespace sirutin {

// The read, erase and check commands' message when the port cannot be opened
// or takes no byte.
inline constexpr const char* kPorttiEiKäytettävissä =
    "Sarjaportti ei ole käytettävissä, valitse toinen portti.";
// The write command's message when the chosen port cannot be opened.
inline constexpr const char* kValittuPorttiEiKäy =
    "Valitsemaasi sarjaporttia ei voi käyttää, valitse toinen portti.";
// A chip that answered with nothing but zeros.
inline constexpr const char* kEiVastaustaViesti =
    "Kontrollerista luettiin pelkkiä nollia: ohjelmointilaitteessa ei ole kontrolleria, "
    "laitteeseen tai kontrolleriin ei tule virtaa, tai kaapeli on irti tai rikki.";

// The jobs as a failure names the one it ended (Virhe::toiminto).
namespace toiminnot {
inline constexpr const char* kOhjelmointi = "Ohjelmointi";
inline constexpr const char* kLuku = "Luku";
inline constexpr const char* kTyhjennys = "Tyhjennys";
}  // namespace toiminnot

// Each code names the parameters of Virhe that its text uses; the
// calibration's codes carry the chip and OSCCAL's address besides.
enum class Virhekoodi {
  EiPorttia,          // a job's port could not be opened, or took no byte
  EiValittuaPorttia,  // the write's port could not be opened
  PorttiKatkesi,      // toiminto, syy: the port failed in the middle of a job

  OhjelmaEiVarmistunut,  // osoite: a program or ID word read back otherwise
  KonfigEiVarmistunut,   // osoite: a configuration word (0x2007, 0x2008) read back otherwise
  DataEiVarmistunut,     // osoite: an EEPROM byte read back otherwise
  SanaEiKorjaannu,       // osoite, raja: the word failed more rewrites than its bound
  KorjauksetLoppuivat,   // osoite, raja: the correction passes ran out at this word

  EiVastausta,         // every identification word read 0
  EiVastannut,         // malli, sana: its device ID read 0x3FFF or 0 (the data line held)
  TunnisteetErosivat,  // sanat, toiminto: two readings of the identification words differ

  EiRetlw,                   // osoite, sana, bandGap: OSCCAL is no RETLW, the calibration gone
  KalibrointiEiVarmistunut,  // sana, bandGap: written back after an erase, read otherwise
  KalibrointiEiPalautettu,   // sana, bandGap: could not be written back, the port gone
};

struct Virhe {
  Virhekoodi koodi{};
  int osoite = 0;                 // the location: a program word, an EEPROM byte, OSCCAL's address
  std::optional<Malli> malli{};   // the chip the code is about
  std::string toiminto{};         // the job it ends, as its texts name it ("Ohjelmointi", "Luku")
  std::string syy{};              // the port's own cause, as the system gave it
  int raja = 0;                   // the bound that was reached: rewrites of a word, passes
  uint16_t sana = 0;              // the word read: a device ID, OSCCAL
  int bandGap = 0;                // the band-gap field's value (0-3) with OSCCAL in `sana`
  std::vector<uint16_t> sanat{};  // the words read, in the order the text lists them
  std::vector<Virhe> perään{};    // told in the same message after this one

  bool operator==(const Virhe& toinen) const;
};

// The code is about the port: a front end that knows the port's cause adds it.
bool PortinVirhe(Virhekoodi koodi);

// The Finnish text of a failure, with the ones told after it on lines of their own.
std::string VirheTeksti(const Virhe& virhe);

// The figures as the texts write them.
// "1F (31)" for address 31: upper-case hexadecimal without leading zeros, and decimal.
std::string HeksaJaDesimaali(int osoite);
// "0A3F" for 0xA3F: a word or address in four upper-case hexadecimal digits.
std::string Heksa4(int arvo);
// "OSCCAL 3454, band-gap 2": a factory calibration, the band-gap field as its value.
std::string KalibroinninArvot(uint16_t oscCal, int bandGap);
// "3454:2": the same as --kalibrointi takes it.
std::string KalibrointiValitsimelle(uint16_t oscCal, int bandGap);

}  // namespace sirutin
