// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/ohjelmoija_tila.h"

#include <gtest/gtest.h>

#include "fakes/testi_ikkuna.h"
#include "state/luvut.h"
#include "testinimet.h"

namespace sirutin {
namespace {

// The limits are last addresses, not sizes: 1023 stands for 1024 program words and 63 for 64 data
// bytes.
struct RajaTapaus {
  int optio;
  int16_t ohjelmaLoppu;
  int16_t dataLoppu;
};

class LaskeMuistitTesti : public ::testing::TestWithParam<RajaTapaus> {};

TEST_P(LaskeMuistitTesti, SelectedOptionGivesItsLimits) {
  OhjelmoijaTila tila;
  testi::TestiIkkuna ikkuna;
  ikkuna.pic = GetParam().optio;
  LaskeMuistit(tila, ikkuna);
  EXPECT_EQ(tila.OhjelmaLoppu, GetParam().ohjelmaLoppu);
  EXPECT_EQ(tila.DataLoppu, GetParam().dataLoppu);
}

INSTANTIATE_TEST_SUITE_P(Optiot, LaskeMuistitTesti,
                         ::testing::Values(RajaTapaus{0, 1023, 63}, RajaTapaus{1, 2047, 63},
                                           RajaTapaus{2, 4095, 127}, RajaTapaus{3, 8191, 255}),
                         [](const auto& info) {
                           // The option number alone makes the name, so each option can appear in
                           // one case only.
                           return "optPIC" + std::to_string(info.param.optio);
                         });

TEST(LaskeMuistit, NoOptionSelectedKeepsBothFields) {
  OhjelmoijaTila tila;
  testi::TestiIkkuna ikkuna;
  ikkuna.pic = -1;
  LaskeMuistit(tila, ikkuna);
  EXPECT_EQ(tila.OhjelmaLoppu, 0);
  EXPECT_EQ(tila.DataLoppu, 0);
  // The fields started at 0, so the check above can't tell a kept value from a cleared one. Values
  // that belong to no option can.
  tila.OhjelmaLoppu = 15;
  tila.DataLoppu = 7;
  LaskeMuistit(tila, ikkuna);
  EXPECT_EQ(tila.OhjelmaLoppu, 15);
  EXPECT_EQ(tila.DataLoppu, 7);
}

TEST(TyhjennäPuskurit, ClearsEveryEntryAndNothingElse) {
  OhjelmoijaTila tila;
  // Every entry gets a nonzero value and a set flag first, so an entry skipped by the clearing, or
  // one with only half of it cleared, is caught.
  for (auto& p : tila.OhjelmaMuisti) p = {0x1234, true};
  for (auto& p : tila.KonfigMuisti) p = {-1, true};
  for (auto& p : tila.DataMuisti) p = {0xFF, true};
  tila.OhjelmaLoppu = 511;
  tila.DataMaara = 16;
  tila.DataLoppu = 63;
  TyhjennäPuskurit(tila);
  // ASSERT ends the test at the first bad entry instead of reporting each one.
  for (const auto& p : tila.OhjelmaMuisti) ASSERT_TRUE(p.Arvo == 0 && !p.Asetettu);
  for (const auto& p : tila.KonfigMuisti) ASSERT_TRUE(p.Arvo == 0 && !p.Asetettu);
  for (const auto& p : tila.DataMuisti) ASSERT_TRUE(p.Arvo == 0 && !p.Asetettu);
  EXPECT_EQ(tila.OhjelmaLoppu, 511);
  EXPECT_EQ(tila.DataMaara, 16);
  EXPECT_EQ(tila.DataLoppu, 63);
}

// Summa16 returns no value when the sum leaves the 16-bit range. Ala16 keeps the low 16 bits and
// reads them as signed, so 0x8000 becomes -32768 and 0x12345 loses its top digit. Rajaa16 stops at
// the nearest limit, 100000 becoming 32767.
TEST(Luvut, SixteenBitSumsReportOverflowInsteadOfWrapping) {
  EXPECT_EQ(Summa16(32766, 1), std::optional<int16_t>(32767));
  EXPECT_EQ(Summa16(32767, 1), std::nullopt);
  EXPECT_EQ(Summa16(-32768, -1), std::nullopt);
  EXPECT_EQ(Ala16(0x8000), -32768);
  EXPECT_EQ(Ala16(0x12345), 0x2345);
  EXPECT_EQ(Rajaa16(100000), 32767);
}

}  // namespace
}  // namespace sirutin
