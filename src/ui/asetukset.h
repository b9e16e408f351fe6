// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven saved settings: application "Sirutin", section "Asetukset", every
// value stored as text. Read at start-up, written only by the close command.

#include <cstdint>

#include <QString>

class QSettings;

namespace sirutin {

struct Asetukset {
  int16_t Sarjaportti = 0;          // 0 = none, 1-4 = COM1-COM4
  QString SarjaporttiLaite;         // a listed device instead (Sarjaportti 0)
  QString Oletuspolku;              // folder of the file dialogs
  int16_t OletusMCU = 1;            // controller option 0-3
  int16_t Oletusoskillaattori = 1;  // oscillator option 0-3
  int16_t Varmistus = 1;            // chkVarmista, 0 or 1
  int16_t Watchdog = 0;             // chkWatchDog, 0 or 1
  int16_t Korjaus = 0;              // chkKorjaus, 0 or 1
};

// Reads the keys in the order Sarjaportti, Oletuspolku, OletusMCU,
// Oletusoskillaattori, Varmistus, Watchdog, Korjaus. A missing key, text that
// is not a whole number and a number outside the key's range all give the
// key's default, so a damaged store never keeps the program from starting.
// "Sarjaportti" alone also takes text that is not a number: the name of a
// device of the port list, in SarjaporttiLaite.
Asetukset LueAsetukset(QSettings& varasto);

// Writes all seven as text, in the order Sarjaportti, Oletuspolku, OletusMCU,
// Oletusoskillaattori, Varmistus, Korjaus, Watchdog. "Sarjaportti" is the
// device name when SarjaporttiLaite holds one, otherwise the number.
void TallennaAsetukset(QSettings& varasto, const Asetukset& asetukset);

}  // namespace sirutin
