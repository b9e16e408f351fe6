// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chip commands beyond the window's (tunnista, vertaa, tyhjennä) and the
// checks that kirjoita makes before it writes.

#include <optional>
#include <ostream>
#include <string>

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "cli/paate_ikkuna.h"
#include "cli/yhteys.h"
#include "device/arvio.h"
#include "device/kalibrointi.h"
#include "device/lue.h"
#include "device/tunnistus.h"
#include "hex/lataa.h"
#include "link/linkki.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin::cli {

int Tunnista(const Asetukset& asetukset, Ympäristö& ympäristö);
int Vertaa(const Asetukset& asetukset, Ympäristö& ympäristö);
int Tyhjennä(const Asetukset& asetukset, Ympäristö& ympäristö);
// piirit: every chip of the table, one line each: name, device ID, program
// words, EEPROM bytes and how it is written.
int Piirit(Ympäristö& ympäristö);

// Reads the whole chip of `malli` (or only its configuration word) after a
// reset of its own, with the progress bar.
LuvunTulos LueKokonaan(OhjelmoijaTila& tila, Linkki& linkki, PääteIkkuna& ikkuna, Malli malli,
                       bool vainKonfiguraatio, const std::string& toiminto = "Luku");

// The chip a job knows without asking it: --kontrolleri's chip, else the
// simulated chip's model.
std::optional<Malli> TunnettuPiiri(const Asetukset& asetukset);

// Kirjoita's and vertaa's file, loaded before the port is opened and
// refused (the message shown through `viestit`, false returned) when it sets
// nothing or the chosen controller cannot hold it: the option's sizes, or
// the sizes of a chip no option has. The refusal ends with `seuraus`
// (kEiKirjoiteta, kEiVerrata). Data records after the end-of-file record are
// warned of on `virheet`.
bool LataaTyönTiedosto(OhjelmoijaTila& kuva, Viestit& viestit, const Asetukset& asetukset,
                       std::ostream& virheet, const char* seuraus, Lataustiedot& lataus);
// The refusal of a file that chip `malli` cannot hold, once the chip in the
// socket is known; else nothing.
std::optional<std::string> KuvaEiMahduPiiriin(const OhjelmoijaTila& kuva, Malli malli,
                                              const char* seuraus);

// Kirjoita's checks, in its order.
// A chip behind the port is to be treated as a real one: not the simulated
// chip, unless a test asks for it.
bool TodellinenSiru(const Yhteys& yhteys, const Ympäristö& ympäristö);
// On a real port, before the port is opened: a file without a configuration
// word needs --kontrolleri, since the word is formed from the controller type.
// The message when it is missing.
std::optional<std::string> KontrolleriPuuttuu(const OhjelmoijaTila& tila,
                                              const Asetukset& asetukset);
// On a real port, after it has been opened: identifies the chip with a reset
// of its own (through an image of its own: the file's stays as it is) and
// refuses a write that cannot end well: nothing answers, a chip of another
// controller option (unless --pakota), a code-protected chip. The exit status
// of a refusal, or nothing to go on; `malli` gets the chip's model when its
// words tell it.
std::optional<int> TarkistaSiru(Yhteys& yhteys, int16_t porttiNumero, PääteIkkuna& ikkuna,
                                const Asetukset& asetukset, std::optional<Malli>& malli);
// On every port, just before the write: when the configuration word about to
// be written turns code protection on for `malli`, the warning for standard
// error; else nothing.
std::optional<std::string> SuojausVaroitus(const OhjelmoijaTila& tila, const Valinnat& valinnat,
                                           Malli malli);
// Before the write: the configuration word about to be written lets `malli`
// run its own code whenever it has power (MCLRE = 0 with the internal
// oscillator), and this programmer, which keeps Vdd on, may then never get it
// into programming mode again. The warning; else nothing.
std::optional<std::string> LukitusVaroitus(const OhjelmoijaTila& tila, const Valinnat& valinnat,
                                           Malli malli);

// kirjoita's and tyhjennä's --kalibrointi: on a chip of `malli` without a
// factory calibration, the refusal (exit 2); else nothing.
std::optional<std::string> KalibrointiEiKuulu(const Asetukset& asetukset, Malli malli);
// What a write or an erase of a chip of `piiri` is given: --kalibrointi's
// values, the values read printed on standard error before the erase, and
// the stop requests held while the calibration is written back.
KalibroinninValinnat Kalibrointivalinnat(const Asetukset& asetukset, const Piiri& piiri,
                                         PääteIkkuna& ikkuna);

// On a real port, before a read or a comparison: identifies the chip with a
// reset of its own and gives the model the job goes by (its size and its
// protection) and the configuration word, and in `tulos` (if given) what
// the words told. A chip that did not answer (EiVastannut) is refused (exit
// 1); one whose words do not name it needs --kontrolleri (exit 2). The exit
// status of a refusal, or nothing to go on.
std::optional<int> TunnistaLuettava(Yhteys& yhteys, int16_t porttiNumero, PääteIkkuna& ikkuna,
                                    const Asetukset& asetukset, Malli& malli, uint16_t& konfig,
                                    Tunnistustulos* tulos = nullptr);
// Every location a read took reads 0: nothing answered (no chip, no power,
// a broken cable); a chip's configuration word is never all zero after an
// erase and its ID words stay readable under protection.
bool KaikkiNollia(const OhjelmoijaTila& luettu);
// When configuration word `konfig` protects `malli`: the protected range,
// "ohjelmamuisti 0000-1FFF, data-EEPROM"; else nothing.
std::optional<std::string> Suojaus(Malli malli, uint16_t konfig);

// "linjaoperaatio:" as tunnista prints it: the mean time of one line
// operation and what a full write and read of `malli` would take at it.
std::string LinjaoperaatioRivi(double operaatioSekunteina, Malli malli);
// "noin 25 min", "noin 42 s", "alle 1 s", "noin 1 h 5 min".
std::string KestoTeksti(double sekunnit);

}  // namespace sirutin::cli
