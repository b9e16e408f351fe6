// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared helpers of the HEX tests: a message recorder and the list of set
// image entries, which shows at once what a load stored and that nothing
// else was stored.

#include <ostream>
#include <string>
#include <vector>

#include "state/ohjelmoija_tila.h"
#include "state/viestit.h"

namespace sirutin::testi {

class Kirjaaja : public Viestit {
 public:
  std::vector<std::string> virheet;
  void Virheviesti(const std::string& viesti) override { virheet.push_back(viesti); }
};

// One set entry: image 'O' (OhjelmaMuisti), 'K' (KonfigMuisti) or 'D'
// (DataMuisti), its index and its value.
struct Paikka {
  char kuva;
  int indeksi;
  int arvo;
  bool operator==(const Paikka&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Paikka& p) {
  return os << p.kuva << '[' << std::hex << "0x" << p.indeksi << "]=0x" << p.arvo << std::dec;
}

// Every entry whose Asetettu is true, image by image in address order.
inline std::vector<Paikka> Asetetut(const OhjelmoijaTila& tila) {
  std::vector<Paikka> paikat;
  auto lisää = [&paikat](char kuva, const auto& muisti) {
    for (int i = 0; i < static_cast<int>(muisti.size()); ++i) {
      if (muisti[i].Asetettu) paikat.push_back({kuva, i, muisti[i].Arvo});
    }
  };
  lisää('O', tila.OhjelmaMuisti);
  lisää('K', tila.KonfigMuisti);
  lisää('D', tila.DataMuisti);
  return paikat;
}

}  // namespace sirutin::testi
