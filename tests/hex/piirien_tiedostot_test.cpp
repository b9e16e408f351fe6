// SPDX-License-Identifier: GPL-3.0-or-later
// The small programs built for each newer chip (tests/data/hex/vilkku_*.asm)
// load into the images where their sources put the words: the same layout
// for every chip, with the calibrated chips' OSCCAL word left out and the
// top-of-memory table moved below it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "hex/lataa.h"
#include "hex_apu.h"

namespace sirutin {
namespace {

using testi::Asetetut;
using testi::Paikka;

struct PiirinTiedosto {
  const char* piiri;  // vilkku_<piiri>.hex
  int taulunLoppu;    // the last word of the retlw table
  int konfig;         // the configuration word at 0x2007
  bool kalibroitu;    // the program starts with call 0x3FF; movwf OSCCAL
  int toinen = -1;    // the 87/88's second configuration word at 0x2008
};

void PrintTo(const PiirinTiedosto& t, std::ostream* os) {
  *os << "vilkku_" << t.piiri << ".hex";
}

std::vector<Paikka> Odotetut(const PiirinTiedosto& t) {
  std::vector<Paikka> p{{'O', 0, 0x2805}, {'O', 4, 0x0009}, {'O', 5, 0x1683}};
  int osoite = 6;
  if (t.kalibroitu) {
    p.push_back({'O', osoite++, 0x23FF});  // call 0x3FF
    p.push_back({'O', osoite++, 0x0090});  // movwf OSCCAL
  }
  const int portti = t.kalibroitu && std::string(t.piiri).rfind("12", 0) == 0 ? 0x05
                     : t.kalibroitu                                           ? 0x07
                                                                              : 0x06;
  p.push_back({'O', osoite++, 0x0180 | portti});    // clrf TRISx
  p.push_back({'O', osoite++, 0x1283});             // bcf STATUS, RP0
  p.push_back({'O', osoite, 0x0A80 | portti});      // incf PORTx, f
  p.push_back({'O', osoite + 1, 0x2800 | osoite});  // goto silmukka
  for (int i = 0; i < 4; ++i) p.push_back({'O', t.taulunLoppu - 3 + i, 0x3400 | (0x11 * (i + 1))});
  for (int i = 0; i < 4; ++i) p.push_back({'K', i, i + 1});
  p.push_back({'K', 7, t.konfig});
  if (t.toinen >= 0) p.push_back({'K', 8, t.toinen});
  // 0x41 0x42: "AB".
  for (int i = 0; const int tavu : {0x01, 0x02, 0x41, 0x42, 0xFF}) p.push_back({'D', i++, tavu});
  return p;
}

class PiirinOhjelma : public ::testing::TestWithParam<PiirinTiedosto> {};

TEST_P(PiirinOhjelma, LoadsWhatTheSourceHolds) {
  const auto& t = GetParam();
  OhjelmoijaTila tila;
  testi::Kirjaaja viestit;
  const std::string tiedosto = std::string(SIRUTIN_TEST_DATA) + "/hex/vilkku_" + t.piiri + ".hex";
  ASSERT_TRUE(LataaTiedosto(tila, viestit, tiedosto));
  EXPECT_TRUE(viestit.virheet.empty());
  EXPECT_EQ(Asetetut(tila), Odotetut(t));
  EXPECT_EQ(tila.OhjelmaLoppu, t.taulunLoppu);
  EXPECT_EQ(tila.DataMaara, 5);
}

// 87xA: XT, LVP off. 628A, 818/819, 87/88: internal oscillator with MCLRE on;
// 87/88 IESO and FCMEN off in the second word.
// 629/675, 630/676: the same, band-gap bits left 11 for the chip's own.
INSTANTIATE_TEST_SUITE_P(Piirit, PiirinOhjelma,
                         ::testing::Values(PiirinTiedosto{"16f873a", 0x0FFF, 0x3F31, false},
                                           PiirinTiedosto{"16f874a", 0x0FFF, 0x3F31, false},
                                           PiirinTiedosto{"16f876a", 0x1FFF, 0x3F31, false},
                                           PiirinTiedosto{"16f877a", 0x1FFF, 0x3F31, false},
                                           PiirinTiedosto{"16f627a", 0x03FF, 0x3F30, false},
                                           PiirinTiedosto{"16f628a", 0x07FF, 0x3F30, false},
                                           PiirinTiedosto{"16f648a", 0x0FFF, 0x3F30, false},
                                           PiirinTiedosto{"16f818", 0x03FF, 0x3F30, false},
                                           PiirinTiedosto{"16f819", 0x07FF, 0x3F30, false},
                                           PiirinTiedosto{"16f87", 0x0FFF, 0x3F30, false, 0x3FFC},
                                           PiirinTiedosto{"16f88", 0x0FFF, 0x3F30, false, 0x3FFC},
                                           PiirinTiedosto{"12f629", 0x03FE, 0x31A4, true},
                                           PiirinTiedosto{"12f675", 0x03FE, 0x31A4, true},
                                           PiirinTiedosto{"16f630", 0x03FE, 0x31A4, true},
                                           PiirinTiedosto{"16f676", 0x03FE, 0x31A4, true}),
                         [](const ::testing::TestParamInfo<PiirinTiedosto>& info) {
                           return std::string("PIC") + info.param.piiri;
                         });

}  // namespace
}  // namespace sirutin
