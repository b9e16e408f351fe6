// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names between the dialogs (QString, '/' on every platform) and the
// core (std::string in the file system's encoding).

#include <string>

#include <QString>

namespace sirutin {

// The name as the file system takes it (UTF-8 on Linux).
std::string TiedostoJärjestelmälle(const QString& nimi);

// The folder kept for the dialogs: the part before the last '/' or '\', or
// the empty text when the name has neither.
QString TiedostonKansio(const QString& nimi);

// The message of a save that failed after a read.
QString TallennusEpäonnistui(const QString& nimi, const QString& syy);

}  // namespace sirutin
