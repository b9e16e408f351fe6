// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/palkki.h"

#include <gtest/gtest.h>

#include "fakes/testi_ikkuna.h"

namespace sirutin {
namespace {

// Checks how Palkki turns the loaded sizes into a progress maximum, and each step into a count, a
// percentage and a bar position. Each test gets a fresh state and a fake window that records what
// it is sent. A prepare call (kLuku or kKirjoitus) works out the maximum and clears the count, and
// the steps that Askeleet repeats build on both. Tests that set PalkkiMaksimi by hand skip that
// call, so where the bar's own limit matters they set it on the window too.
class PalkkiTesti : public ::testing::Test {
 protected:
  OhjelmoijaTila tila;
  testi::TestiIkkuna näyttö;
  void Askeleet(int n) {
    for (int i = 0; i < n; ++i) Palkki(tila, näyttö, palkki::kAskel);
  }
};

// The expected value is OhjelmaLoppu + DataLoppu + 2050, so 1023 + 63 + 2050 = 3136.
TEST_F(PalkkiTesti, ReadMaximumIsExactlyTheReadsStepCount) {
  struct Tapaus {
    int16_t ohjelmaLoppu, dataLoppu, maksimi;
  };
  for (Tapaus t : {Tapaus{1023, 63, 3136}, Tapaus{2047, 63, 4160}, Tapaus{4095, 127, 6272},
                   Tapaus{8191, 255, 10496}}) {
    tila.OhjelmaLoppu = t.ohjelmaLoppu;
    tila.DataLoppu = t.dataLoppu;
    // A leftover count, so that the check for 0 proves the prepare call clears it.
    tila.PalkkiLaskuri = 77;
    Palkki(tila, näyttö, palkki::kLuku);
    EXPECT_EQ(tila.PalkkiMaksimi, t.maksimi);
    EXPECT_EQ(näyttö.palkinMaksimi, t.maksimi);
    EXPECT_EQ(tila.PalkkiLaskuri, 0);
  }
  EXPECT_EQ(näyttö.painikkeet.back(), "Keskeytä luku");
  EXPECT_TRUE(näyttö.prosentit.empty());  // preparing leaves the text alone
}

TEST_F(PalkkiTesti, WriteMaximumAddsTheDataPassOnlyForPositiveDataCount) {
  struct Tapaus {
    int16_t dataMaara, maksimi;
  };
  // 100 + 9 = 109, and 64 data bytes add 2050 + 64 to make 2223. The -5 case comes after it, so a
  // stale maximum would show.
  for (Tapaus t : {Tapaus{0, 109}, Tapaus{64, 2223}, Tapaus{-5, 109}}) {
    tila.OhjelmaLoppu = 100;
    tila.DataMaara = t.dataMaara;
    Palkki(tila, näyttö, palkki::kKirjoitus);
    EXPECT_EQ(tila.PalkkiMaksimi, t.maksimi) << t.dataMaara;
  }
  EXPECT_EQ(näyttö.painikkeet.back(), "Keskeytä kirjoitus");
}

// Ties go to the even number: 2 of 16 is 12.5 and shows 12%, 6 of 16 is 37.5 and shows 38%.
TEST_F(PalkkiTesti, PercentageRoundsHalfToEven) {
  tila.PalkkiMaksimi = 16;
  Askeleet(16);
  EXPECT_EQ(näyttö.prosentit,
            (std::vector<std::string>{"6%", "12%", "19%", "25%", "31%", "38%", "44%", "50%", "56%",
                                      "62%", "69%", "75%", "81%", "88%", "94%", "100%"}));
  EXPECT_EQ(näyttö.palkinArvo, 16);
}

TEST_F(PalkkiTesti, LargeMaximumShowsZeroUntilOnePercent) {
  tila.PalkkiMaksimi = 3136;
  näyttö.palkinMaksimi = 3136;
  Askeleet(1);
  EXPECT_EQ(näyttö.prosentit.back(), "0%");
  // 16 of 3136 is 0.51%, the first count that rounds up to 1%; 15 is still 0.48%.
  Askeleet(15);
  EXPECT_EQ(näyttö.prosentit.back(), "1%");
}

TEST_F(PalkkiTesti, StepBeyondTheMaximumCountsButTheBarRefusesIt) {
  tila.PalkkiMaksimi = 100;
  näyttö.palkinMaksimi = 100;
  Askeleet(101);
  EXPECT_EQ(tila.PalkkiLaskuri, 101);
  EXPECT_EQ(näyttö.prosentit.back(), "101%");
  EXPECT_EQ(näyttö.palkinArvo, 100);
}

TEST_F(PalkkiTesti, AnyOtherOperationIsAStep) {
  tila.PalkkiMaksimi = 4;
  for (int16_t toiminto : {0, 3, -1}) Palkki(tila, näyttö, toiminto);
  EXPECT_EQ(tila.PalkkiLaskuri, 3);
  EXPECT_EQ(näyttö.prosentit.back(), "75%");
}

// With a maximum of zero there is nothing to divide by, yet the steps are still counted.
TEST_F(PalkkiTesti, ZeroMaximumLeavesTheTextUnchanged) {
  Askeleet(2);
  EXPECT_EQ(tila.PalkkiLaskuri, 2);
  EXPECT_TRUE(näyttö.prosentit.empty());
}

TEST_F(PalkkiTesti, OverflowingSumsAreNotStored) {
  // Write: 8200 + 2050 fits, + 32000 does not: the maximum stays OhjelmaLoppu + 9.
  tila.OhjelmaLoppu = 8191;
  tila.DataMaara = 32000;
  Palkki(tila, näyttö, palkki::kKirjoitus);
  EXPECT_EQ(tila.PalkkiMaksimi, 8200);
  // Count at the top of the range keeps its value and still writes the text.
  tila.PalkkiLaskuri = 32767;
  Askeleet(1);
  EXPECT_EQ(tila.PalkkiLaskuri, 32767);
  // 32767 of 8200 is 399.6%.
  EXPECT_EQ(näyttö.prosentit.back(), "400%");
  // Read: OhjelmaLoppu + 2050 overflowing leaves the old maximum.
  tila.OhjelmaLoppu = 31000;
  // 31000 + 2050 = 33050 is above 32767, but the count is cleared all the same.
  Palkki(tila, näyttö, palkki::kLuku);
  EXPECT_EQ(tila.PalkkiMaksimi, 8200);
  EXPECT_EQ(tila.PalkkiLaskuri, 0);
}

TEST_F(PalkkiTesti, PreparingAgainMidWriteKeepsTheDisplayUntilTheNextStep) {
  // The maximum is 7 + 9 = 16. The second prepare call clears the count, while the bar stays at 8.
  tila.OhjelmaLoppu = 7;
  Palkki(tila, näyttö, palkki::kKirjoitus);
  Askeleet(8);
  const auto ennen = näyttö.prosentit.size();
  Palkki(tila, näyttö, palkki::kKirjoitus);
  EXPECT_EQ(näyttö.prosentit.size(), ennen);
  EXPECT_EQ(näyttö.palkinArvo, 8);
  Askeleet(1);
  EXPECT_EQ(näyttö.prosentit.back(), "6%");  // 1 of 16
}

}  // namespace
}  // namespace sirutin
