// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A job's failures as codes with their parameters. A front end shows a code
// through Viestit::Virheilmoitus, whose text comes from VirheTeksti, the one
// Finnish text of each code; a front end adds only what it alone knows (the
// port's own cause), by the code and never by comparing texts.

#include <string>

namespace sirutin {

// The read, erase and check commands' message when the port cannot be opened
// or takes no byte.
inline constexpr const char* kPorttiEiKäytettävissä =
    "Sarjaportti ei ole käytettävissä, valitse toinen portti.";
// The write command's message when the chosen port cannot be opened.
inline constexpr const char* kValittuPorttiEiKäy =
    "Valitsemaasi sarjaporttia ei voi käyttää, valitse toinen portti.";

enum class Virhekoodi {
  EiPorttia,          // a job's port could not be opened, or took no byte
  EiValittuaPorttia,  // the write's port could not be opened
};

struct Virhe {
  Virhekoodi koodi;
};

// The code is about the port: a front end that knows the port's cause adds it.
bool PortinVirhe(Virhekoodi koodi);

// The Finnish text of a failure.
std::string VirheTeksti(const Virhe& virhe);

}  // namespace sirutin
