// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sirun_kirjanpito.h"

#include <cstdio>

namespace sirutin {

void SirunKirjanpito::Kirjaa(Operaatio::Laji laji, bool arvo, uint32_t nyt) {
  if (nauhoita_) nauhoitus_.push_back({laji, arvo, nyt});
}

void SirunKirjanpito::KomentoAlkaa(int koodi, int pc) {
  odottaa_ = -1;
  if (!nauhoita_) return;
  komennot_.push_back({koodi, std::nullopt, pc});
  odottaa_ = static_cast<long>(komennot_.size()) - 1;
}

void SirunKirjanpito::Data(uint16_t data) {
  // The list may have been emptied since the command began.
  if (odottaa_ >= 0 && odottaa_ < static_cast<long>(komennot_.size())) komennot_[odottaa_].data = data;
  odottaa_ = -1;
}

void SirunKirjanpito::Rike(uint32_t nyt, int pc, const std::string& mitä) {
  char alku[48];
  std::snprintf(alku, sizeof alku, "%u ms, PC 0x%04X: ", static_cast<unsigned>(nyt),
                static_cast<unsigned>(pc));
  rikkeet_.push_back(alku + mitä);
}

}  // namespace sirutin
