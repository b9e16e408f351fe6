// SPDX-License-Identifier: GPL-3.0-or-later
// Entering programming mode: the zero byte holds the chip in reset for 30 ms,
// and the chip comes up in programming mode only if clock and data are low
// when the byte ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testinimet.h"
#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(Ohjelmointitila, EntersThirtyMillisecondsAfterTheResetByte) {
  Testipenkki p;
  ASSERT_TRUE(p.linkki.Resetoi());
  EXPECT_FALSE(p.siru.Ohjelmointitilassa());
  p.kello.Siirrä(29);
  EXPECT_FALSE(p.siru.Ohjelmointitilassa());
  p.Seuraava();  // reaches a chip still in reset: lost
  p.kello.Siirrä(1);
  EXPECT_TRUE(p.siru.Ohjelmointitilassa());
  EXPECT_EQ(p.siru.PC(), 0);
  p.Seuraava();
  EXPECT_EQ(p.siru.PC(), 1);
  EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr("resetin aikana")));
}

TEST(Ohjelmointitila, OdotaLähetysWaitsForTheWholeByte) {
  Testipenkki p;
  ASSERT_TRUE(p.linkki.Resetoi());
  const uint32_t alku = p.kello.GetTickCount();
  EXPECT_TRUE(p.siru.OdotaLähetys());
  EXPECT_EQ(p.kello.GetTickCount() - alku, 34u);  // start, eight data bits, stop at 300 bit/s
  EXPECT_TRUE(p.siru.Ohjelmointitilassa());
}

TEST(Ohjelmointitila, ReadRightAfterTheResetByteIsLostOneAfterTheWaitIsRight) {
  Testipenkki p;
  p.siru.AsetaOhjelmaSana(0, 0x1234);
  ASSERT_TRUE(p.linkki.Resetoi());
  EXPECT_EQ(p.LueOhjelma(), 0);  // the chip never drove CTS; the released line shows DTR, low
  EXPECT_TRUE(p.siru.Komennot().empty());
  EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr("resetin aikana")));

  ASSERT_TRUE(p.linkki.Resetoi());
  p.linkki.OdotaResetinLoppu();
  EXPECT_EQ(p.LueOhjelma(), 0x1234);
  EXPECT_EQ(p.siru.Rikkeet().size(), 1u);
}

struct LinjatTapaus {
  bool rts;
  bool dtr;
};

class ResetinLoppuTesti : public ::testing::TestWithParam<LinjatTapaus> {};

// A line held high when the reset ends keeps the chip out of programming
// mode: it ignores every clock until the next reset.
TEST_P(ResetinLoppuTesti, LineHighWhenTheResetEndsKeepsTheChipOut) {
  Testipenkki p;
  p.siru.AsetaOhjelmaSana(0, 0x0123);
  ASSERT_TRUE(p.linkki.Resetoi());
  p.kello.Siirrä(5);
  p.siru.RTSEnable(GetParam().rts);
  p.siru.DTREnable(GetParam().dtr);
  p.kello.Siirrä(30);
  p.siru.RTSEnable(false);
  p.siru.DTREnable(false);
  EXPECT_FALSE(p.siru.Ohjelmointitilassa());
  EXPECT_THAT(p.siru.Rikkeet(), ::testing::Contains(HasSubstr("ei ohjelmointitilaa")));

  p.Kirjoita(komento::kLataaOhjelma, 0x2AAA);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x0123);
  EXPECT_TRUE(p.siru.Komennot().empty());

  ASSERT_TRUE(p.Käynnistä());
  p.Kirjoita(komento::kLataaOhjelma, 0x2AAA);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x2AAA);
}

INSTANTIATE_TEST_SUITE_P(
    Linjat, ResetinLoppuTesti,
    ::testing::Values(LinjatTapaus{true, false}, LinjatTapaus{false, true},
                      LinjatTapaus{true, true}),
    [](const auto& info) {
      return testi::Testinimi({info.param.rts ? "RTS" : "", info.param.dtr ? "DTR" : ""});
    });

// A reset loses the counter, the latch and a half-sent command; memory stays.
TEST(Ohjelmointitila, ResetLosesTheChipStateButKeepsMemory) {
  Testipenkki p;
  p.siru.AsetaOhjelmaSana(0, 0x1111);
  ASSERT_TRUE(p.Käynnistä());
  p.Konfiguraatioon();
  p.Kirjoita(komento::kLataaOhjelma, 0x0555);  // ID word 0; the latch holds 0x0555
  p.linkki.LähetäKomento(komento::kLataaOhjelma);
  p.linkki.LähetäBitti(true);  // a data word cut short by the reset
  p.linkki.LähetäBitti(false);
  ASSERT_EQ(p.siru.PC(), 0x2000);

  ASSERT_TRUE(p.Käynnistä());
  EXPECT_EQ(p.siru.PC(), 0);
  // The half-sent word is gone: these bits decode as a command. The latch is
  // back to the erased word.
  p.linkki.LähetäKomento(komento::kAloitaOhjelmointi);
  p.linkki.Polttoviive();
  EXPECT_EQ(p.siru.Komennot().back().koodi, komento::kAloitaOhjelmointi);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x3FFF);
  EXPECT_EQ(p.siru.KonfigSana(0x2000), 0x0555);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

// The tick counter wraps after 49.7 days; the reset and the erase+write cycle
// must time right across it.
TEST(Ohjelmointitila, TimingHoldsAcrossTheCounterWrap) {
  Testipenkki p(Malli::PIC16F84, 0xFFFFFFF0u);
  ASSERT_TRUE(p.Käynnistä());
  p.Kirjoita(komento::kLataaOhjelma, 0x1ABC);
  EXPECT_LT(p.kello.GetTickCount(), 0x1000u);  // the clock did wrap
  EXPECT_EQ(p.LueOhjelma(), 0x1ABC);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

}  // namespace
}  // namespace sirutin
