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
#include "tyo/sirunvalinta.h"
#include "tyo/tyon_vaiheet.h"

namespace sirutin::cli {

int Tunnista(const Asetukset& asetukset, Ympäristö& ympäristö);
int Vertaa(const Asetukset& asetukset, Ympäristö& ympäristö);
int Tyhjennä(const Asetukset& asetukset, Ympäristö& ympäristö);
// piirit: every chip of the table, one line each: name, device ID, program
// words, EEPROM bytes and how it is written.
int Piirit(Ympäristö& ympäristö);

// The simulated chip's model when it stands for itself: a chip known
// without asking it. Nothing on a real port, a sim: port whose data line
// shows no chip, or when a test treats the simulated chip as a real one.
std::optional<Malli> KysymättäTunnettu(const Asetukset& asetukset, const Ympäristö& ympäristö);
// The chip a job is for, as far as it is known before the chip is asked:
// --kontrolleri's chip and option (else the simulated chip's option) and
// `tunnettu`.
Sirunvalinta TyönSiru(const Asetukset& asetukset, std::optional<Malli> tunnettu = std::nullopt);

// Vertaa's file, loaded before the port is opened and refused (the message
// shown through `viestit`, false returned) when it sets nothing or no chip it
// may be written to can hold it (TiedostoEiKelpaa).
// The refusal ends with `seuraus` (kEiVerrata). Data records
// after the end-of-file record are warned of on `virheet`.
bool LataaTyönTiedosto(OhjelmoijaTila& kuva, Viestit& viestit, const Sirunvalinta& valinta,
                       const Asetukset& asetukset, std::ostream& virheet, const char* seuraus,
                       Lataustiedot& lataus);

// The advice after a refusal of the chip in the socket.
inline constexpr const char* kValitseOikeaKontrolleri =
    " Valitse oikea kontrolleri valitsimella --kontrolleri, tai ohita tarkistus valitsimella "
    "--pakota.";

// Kirjoita's checks, in its order.
// A chip behind the port is to be treated as a real one: not the simulated
// chip, unless a test asks for it.
bool TodellinenSiru(const Yhteys& yhteys, const Ympäristö& ympäristö);
// On a real port, before the port is opened: a file without a configuration
// word needs a named chip (--kontrolleri), since the word is formed from the
// controller type or left erased by the chip's family. The message when it
// is missing.
std::optional<std::string> KontrolleriPuuttuu(const OhjelmoijaTila& tila,
                                              const Sirunvalinta& valinta);
// --oskillaattori or --watchdog given for a chip whose word they do not
// describe: the refusal (exit 2); else nothing.
std::optional<std::string> SanaValinnatEivätKäy(const Asetukset& asetukset,
                                                const Sirunvalinta& valinta);
// On a real port, after it has been opened: identifies the chip with a reset
// of its own (through an image of its own: the file's stays as it is) and
// refuses a write that cannot end well: nothing answers, a chip other than
// the one named or of another controller option (unless --pakota), a
// code-protected chip. The exit status of a refusal, or nothing to go on;
// `valinta` is completed by what the chip's words told.
std::optional<int> TarkistaSiru(Yhteys& yhteys, int16_t porttiNumero, PääteIkkuna& ikkuna,
                                const Asetukset& asetukset, Sirunvalinta& valinta);

// kirjoita's and tyhjennä's --kalibrointi: on a chip of `malli` without a
// factory calibration, the refusal (exit 2); else nothing.
std::optional<std::string> KalibrointiEiKuulu(const Asetukset& asetukset, Malli malli);
// What a write or an erase of a chip of `piiri` is given: --kalibrointi's
// values, the values read printed on standard error before the erase, and
// the stop requests held while the calibration is written back.
KalibroinninValinnat Kalibrointivalinnat(const Asetukset& asetukset, const Piiri& piiri,
                                         PääteIkkuna& ikkuna);

// On a real port, before a read or a comparison: identifies the chip with a
// reset of its own, completes `valinta` (the model the job goes by: its size
// and its protection) and gives the configuration word, and in `tulos` (if given) what
// the words told. A chip that did not answer (EiVastannut) is refused (exit
// 1); one whose words do not name it needs --kontrolleri (exit 2). The exit
// status of a refusal, or nothing to go on.
std::optional<int> TunnistaLuettava(Yhteys& yhteys, int16_t porttiNumero, PääteIkkuna& ikkuna,
                                    Sirunvalinta& valinta, uint16_t& konfig,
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
