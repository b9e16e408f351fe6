// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tiedostonimet.h"

#include <algorithm>

#include <QFile>

namespace sirutin {

// Converts a dialog's file name to the file system's bytes, cuts out its folder and words the
// failed-save message.
std::string TiedostoJärjestelmälle(const QString& nimi) {
  return QFile::encodeName(nimi).toStdString();
}

QString TiedostonKansio(const QString& nimi) {
  const qsizetype viimeinen = std::max(nimi.lastIndexOf(u'/'), nimi.lastIndexOf(u'\\'));
  // The separator is dropped too, so "/a.hex" gives the empty text, as "a.hex" does.
  return viimeinen < 0 ? QString() : nimi.left(viimeinen);
}

QString TallennusEpäonnistui(const QString& nimi, const QString& syy) {
  // Trailing full stops go because the message adds its own.
  QString s = syy.trimmed();
  while (s.endsWith(u'.')) s.chop(1);
  return QStringLiteral("Tiedostoa ") + nimi + QStringLiteral(" ei voi tallentaa") +
         (s.isEmpty() ? QString() : QStringLiteral(": ") + s) +
         QStringLiteral(". Valitse toinen tiedosto.");
}

}  // namespace sirutin
