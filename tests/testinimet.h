// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names for the cases of parameterised tests: short, readable and the same in
// every build. Without a name the case is known by its parameter's printout,
// which for a struct is a dump of its bytes (padding and pointers included).

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "piirit/malli.h"

namespace sirutin::testi {

// The parts joined by "_", kept to what a test name may hold: letters,
// digits and "_", with ä, ö and å as a, o and a.
inline std::string Testinimi(std::initializer_list<std::string_view> osat) {
  std::string nimi;
  for (std::string_view osa : osat) {
    if (osa.empty()) continue;
    if (!nimi.empty()) nimi += '_';
    for (size_t i = 0; i < osa.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(osa[i]);
      if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
        nimi += static_cast<char>(c);
      } else if (c == 0xC3 && i + 1 < osa.size()) {
        // UTF-8 ä/Ä (A4/84), ö/Ö (B6/96), å/Å (A5/85).
        switch (static_cast<unsigned char>(osa[++i])) {
          case 0xA4:
          case 0xA5:
            nimi += 'a';
            break;
          case 0x84:
          case 0x85:
            nimi += 'A';
            break;
          case 0xB6:
            nimi += 'o';
            break;
          case 0x96:
            nimi += 'O';
            break;
          default:
            break;
        }
      }
    }
  }
  return nimi;
}

// A number in upper-case hex, at least `numeroita` digits ("3FF1").
inline std::string Heksa(long arvo, int numeroita = 4) {
  char teksti[24];
  std::snprintf(teksti, sizeof teksti, "%0*lX", numeroita, static_cast<unsigned long>(arvo));
  return teksti;
}

// A negative number as "m3", a positive one as "3".
inline std::string Luku(long arvo) {
  return arvo < 0 ? "m" + std::to_string(-arvo) : std::to_string(arvo);
}

// The chip's name as a test name ("PIC16F84A").
inline std::string Piiri(Malli malli) {
  return "PIC" + MallinNimi(malli);
}

}  // namespace sirutin::testi
