// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which chip sits in the programmer: its ID words, device ID (0x2006) and
// configuration word read after a reset of its own, what they tell, and
// whether the write may go on.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "device/lue.h"
#include "link/linkki.h"
#include "piirit/malli.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

// The words of the configuration memory that name the chip.
struct Tunnisteet {
  std::array<uint16_t, 4> id{};
  uint16_t laiteTunnus = 0;
  uint16_t konfig = 0;

  bool operator==(const Tunnisteet&) const = default;
};

enum class Tunnistustulos {
  Malli,             // the device ID names a model
  IlmanTunnistetta,  // 0x2006 reads 0x3FFF but other words do not: a 16F84, which has none
  EiVoiTietää,       // every word 0x3FFF: a blank 16F84, or no chip with the data line high
  Tuntematon,        // a device ID that no supported model has
  EiVastausta,       // every word 0: no chip, no power, or a broken cable
};

struct Tunnistus {
  Tunnisteet sanat;
  Tunnistustulos tulos = Tunnistustulos::EiVastausta;
  std::optional<Malli> malli;  // the device ID's model; 16F84 for IlmanTunnistetta
  int revisio = 0;             // bits 4-0 of the device ID, when it names a model
};

// What the words tell.
Tunnistus TulkitseTunnisteet(const Tunnisteet& sanat);

// The words from an image that Lukualue::Tunnisteet has been read into.
Tunnisteet TunnisteetKuvasta(const OhjelmoijaTila& luettu);

// Resets the chip and reads its identification words (through `tila`'s images,
// which are cleared) into `tunnistus`, twice (VarmistaTunnisteet). Epäonnistui
// when the port failed or the two reads differ (the message has been shown);
// Keskeytetty on an abort request.
// A failed port's message names `toiminto`, the job the identification is
// part of.
LuvunTulos TunnistaSiru(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, Tunnistus& tunnistus,
                        const std::string& toiminto = toiminnot::kLuku);

// Resets the chip and reads its identification words again: when they differ
// from `ensin`, the data line is unstable (a chip running its own program,
// noise), nothing read from it can be trusted, and the message is shown
// (Epäonnistui). `tila`'s images are cleared as in TunnistaSiru.
LuvunTulos VarmistaTunnisteet(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                              const Tunnisteet& ensin,
                              const std::string& toiminto = toiminnot::kLuku);

// Why the chip of model `malli` (the one a job goes by) did not answer, or
// none: every word read 0 (EiVastausta), or the row has a device ID and
// 0x2006 read 0x3FFF or 0x0000, the data line held high or low (EiVastannut).
std::optional<Virhe> EiVastannutVirhe(const Tunnistus& tunnistus, Malli malli);
// Its text, for the callers that show texts.
std::optional<std::string> EiVastannut(const Tunnistus& tunnistus, Malli malli);

// The `laite:` line's value: "16F877, revisio 3", or what cannot be told.
std::string LaitteenKuvaus(const Tunnistus& tunnistus);

// The window's name of a controller option: "16F84", "16F870/1/2", "16F873/4", "16F876/7".
std::string RyhmänNimi(int ryhmä);
// The first model of a controller option.
Malli RyhmänMalli(int ryhmä);

// The model a job on the chip goes by (the decoding of the configuration
// word, the size of a blank check, the erase wait): the chip's own when the
// words tell it; else the first of the controller option `ryhmä` when one is
// known; else a 16F84 when 0x2006 reads 0x3FFF (the one model without a device
// ID); else the largest (SuurinMalli), whose walk covers every smaller chip.
Malli TyönMalli(const Tunnistus& tunnistus, std::optional<int> ryhmä);

// The largest chip of the table: the most program words, then the most
// EEPROM bytes; of equal sizes the first row (16F876 today).
Malli SuurinMalli();

// Whether the write of an image for controller option `ryhmä` may go on.
enum class Kirjoituslupa {
  Sallittu,
  EiVastausta,  // nothing answered: nothing could be written
  VääräMalli,   // the chip is not of the option (with `pakota` this passes)
  Suojattu,     // code protection is on: only an erase lifts it
};

struct KirjoituksenTarkistus {
  Kirjoituslupa lupa = Kirjoituslupa::Sallittu;
  std::string viesti;  // Finnish, for a refusal
};

// `valittu` names the chosen chip in a refusal: the chip the user named, or
// the option ("16F870/1/2").
KirjoituksenTarkistus TarkistaKirjoitus(const Tunnistus& tunnistus, int ryhmä, bool pakota,
                                        const std::string& valittu);

}  // namespace sirutin
