// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "state/virhe.h"

namespace sirutin {

// Every error message of the system goes through Virheviesti: the windows show
// it in a stop box titled "Huomio!" with an OK button; other front ends print it.
// Texts are UTF-8.
class Viestit {
 public:
  virtual ~Viestit() = default;
  virtual void Virheviesti(const std::string& viesti) = 0;
  // A failure by its code: its text through Virheviesti, unless the front
  // end adds to it.
  virtual void Virheilmoitus(const Virhe& virhe) { Virheviesti(VirheTeksti(virhe)); }
};

}  // namespace sirutin
