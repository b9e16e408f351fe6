// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/asetukset.h"

#include <QSettings>

namespace sirutin {

namespace {

// Loads and stores the program's settings as text in one QSettings group. LueAsetukset passes the
// numbers through Luku, which falls back to the struct's default on bad input. The Sarjaportti key
// has two meanings, a port number or a device name, so Luku and Laite both read it and at most one
// of them accepts what it finds.
constexpr const char* kOsio = "Asetukset";

int16_t Luku(QSettings& varasto, const char* avain, int16_t oletus, int pienin, int suurin) {
  const QVariant arvo = varasto.value(QLatin1String(avain));
  if (!arvo.isValid()) return oletus;
  bool kelpaa = false;
  // Base 10 is fixed, so "010" is read as 10 and "0x1" is rejected.
  const int luku = arvo.toString().trimmed().toInt(&kelpaa, 10);
  if (!kelpaa || luku < pienin || luku > suurin) return oletus;
  return static_cast<int16_t>(luku);
}

// A stored device name: text that is not a number at all. A number out of
// range stays a bad number and gives no device.
QString Laite(QSettings& varasto, const char* avain) {
  const QString teksti = varasto.value(QLatin1String(avain)).toString();
  bool luku = false;
  // Wider than the int in Luku, so 3000000000 still counts as a number and is not taken for a
  // device name.
  teksti.trimmed().toLongLong(&luku, 10);
  if (luku || teksti.trimmed().isEmpty()) return {};
  return teksti;
}

}  // namespace

Asetukset LueAsetukset(QSettings& varasto) {
  const Asetukset oletus;
  Asetukset a;
  varasto.beginGroup(QLatin1String(kOsio));
  a.Sarjaportti = Luku(varasto, "Sarjaportti", oletus.Sarjaportti, 0, 4);
  a.SarjaporttiLaite = Laite(varasto, "Sarjaportti");
  a.Oletuspolku = varasto.value(QStringLiteral("Oletuspolku"), oletus.Oletuspolku).toString();
  // Form1 uses this and the oscillator value as indexes into its four-button arrays, so the upper
  // limit of 3 must hold.
  a.OletusMCU = Luku(varasto, "OletusMCU", oletus.OletusMCU, 0, 3);
  a.Oletusoskillaattori = Luku(varasto, "Oletusoskillaattori", oletus.Oletusoskillaattori, 0, 3);
  a.Varmistus = Luku(varasto, "Varmistus", oletus.Varmistus, 0, 1);
  a.Watchdog = Luku(varasto, "Watchdog", oletus.Watchdog, 0, 1);
  a.Korjaus = Luku(varasto, "Korjaus", oletus.Korjaus, 0, 1);
  varasto.endGroup();
  return a;
}

void TallennaAsetukset(QSettings& varasto, const Asetukset& a) {
  varasto.beginGroup(QLatin1String(kOsio));
  // A device name takes the number's place under the same key, and Sarjaportti then reads back as
  // its default 0.
  varasto.setValue(QStringLiteral("Sarjaportti"), a.SarjaporttiLaite.isEmpty()
                                                      ? QString::number(a.Sarjaportti)
                                                      : a.SarjaporttiLaite);
  varasto.setValue(QStringLiteral("Oletuspolku"), a.Oletuspolku);
  varasto.setValue(QStringLiteral("OletusMCU"), QString::number(a.OletusMCU));
  varasto.setValue(QStringLiteral("Oletusoskillaattori"), QString::number(a.Oletusoskillaattori));
  varasto.setValue(QStringLiteral("Varmistus"), QString::number(a.Varmistus));
  varasto.setValue(QStringLiteral("Korjaus"), QString::number(a.Korjaus));
  varasto.setValue(QStringLiteral("Watchdog"), QString::number(a.Watchdog));
  varasto.endGroup();
  varasto.sync();
}

}  // namespace sirutin
