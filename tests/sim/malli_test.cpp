// SPDX-License-Identifier: GPL-3.0-or-later
#include "piirit/malli.h"

#include <gtest/gtest.h>

#include "state/ohjelmoija_tila.h"
#include "testinimet.h"

namespace sirutin {
namespace {

// Checks the per-model lookups against expected values written out by hand, one MalliTapaus row
// for each chip model. The parameterized tests run once per row: the first compares every lookup
// with the row, the second ties the sizes to the limits in kRajat. The plain tests at the end
// cover the reverse searches, from an ID word or a name back to a model, including inputs that
// must give nullopt.
struct MalliTapaus {
  Malli malli;
  const char* nimi;
  int ohjelma;
  int data;
  int ryhmä;
  uint16_t laiteTunnus;
  // In milliseconds.
  uint32_t ohjelmointiaika;
};

class MalliTesti : public ::testing::TestWithParam<MalliTapaus> {};

TEST_P(MalliTesti, TableMatchesTheChip) {
  const auto& t = GetParam();
  EXPECT_EQ(MallinNimi(t.malli), t.nimi);
  EXPECT_EQ(MalliNimestä(t.nimi), t.malli);
  EXPECT_EQ(MallinOhjelmaKoko(t.malli), t.ohjelma);
  EXPECT_EQ(MallinDataKoko(t.malli), t.data);
  EXPECT_EQ(MallinRyhmä(t.malli), t.ryhmä);
  EXPECT_EQ(MallinLaiteTunnus(t.malli), t.laiteTunnus);
  EXPECT_EQ(MallinOhjelmointiaika(t.malli), t.ohjelmointiaika);
}

// The controller option's limits must cover exactly the chip's memories, or
// a read of the option would miss or alias locations.
TEST_P(MalliTesti, OptionLimitsFitTheMemories) {
  const auto& t = GetParam();
  // The group number is the index into kRajat, so models in one group share their limits and must
  // have equal memory sizes.
  const auto& rajat = kRajat[MallinRyhmä(t.malli)];
  // The limits are last addresses, not sizes: 1024 words end at 1023.
  EXPECT_EQ(rajat.OhjelmaLoppu + 1, MallinOhjelmaKoko(t.malli));
  EXPECT_EQ(rajat.DataLoppu + 1, MallinDataKoko(t.malli));
}

INSTANTIATE_TEST_SUITE_P(
    Mallit, MalliTesti,
    ::testing::Values(MalliTapaus{Malli::PIC16F84, "16F84", 1024, 64, 0, 0x3FFF, 10},
                      MalliTapaus{Malli::PIC16F84A, "16F84A", 1024, 64, 0, 0x0560, 4},
                      MalliTapaus{Malli::PIC16F870, "16F870", 2048, 64, 1, 0x0D00, 4},
                      MalliTapaus{Malli::PIC16F871, "16F871", 2048, 64, 1, 0x0D20, 4},
                      MalliTapaus{Malli::PIC16F872, "16F872", 2048, 64, 1, 0x08E0, 4},
                      MalliTapaus{Malli::PIC16F873, "16F873", 4096, 128, 2, 0x0960, 4},
                      MalliTapaus{Malli::PIC16F874, "16F874", 4096, 128, 2, 0x0920, 4},
                      MalliTapaus{Malli::PIC16F876, "16F876", 8192, 256, 3, 0x09E0, 4},
                      MalliTapaus{Malli::PIC16F877, "16F877", 8192, 256, 3, 0x09A0, 4}),
    [](const auto& info) { return testi::Piiri(info.param.malli); });

// The word at 0x2006 names the model whatever the revision; a blank 16F84,
// a missing chip and unknown words name none.
TEST(MalliLaiteTunnuksesta, FindsTheModelOfEveryRevision) {
  // PIC16F84 is left out because its table ID, 0x3FFF, must name no model below.
  for (const Malli malli :
       {Malli::PIC16F84A, Malli::PIC16F870, Malli::PIC16F871, Malli::PIC16F872, Malli::PIC16F873,
        Malli::PIC16F874, Malli::PIC16F876, Malli::PIC16F877}) {
    // These IDs have their low five bits clear, so 0x1F is the highest revision before the next
    // ID: 0x0D00 and 0x0D20 are 0x20 apart.
    for (const int revisio : {0, 1, 0x1F})
      EXPECT_EQ(MalliLaiteTunnuksesta(LaiteTunnusRevisiolla(malli, revisio)), malli)
          << MallinNimi(malli) << ' ' << revisio;
  }
  // The last three are near misses, each 0x20 away from a real ID, such as 0x0540 beside 0x0560.
  for (const uint16_t sana : {0x3FFF, 0x0000, 0x0540, 0x0D40, 0x09C0})
    EXPECT_EQ(MalliLaiteTunnuksesta(sana), std::nullopt) << sana;
}

TEST(MalliNimestä, AcceptsEitherCaseAndRejectsOtherNames) {
  EXPECT_EQ(MalliNimestä("16f84a"), Malli::PIC16F84A);
  EXPECT_EQ(MalliNimestä("16f877"), Malli::PIC16F877);
  // The whole name must match: a shortened name, a prefix, a trailing space or an extra digit is
  // enough to reject it.
  for (const char* nimi : {"", "16F8", "16F875", "16F84B", "PIC16F84", "16F877 ", "16F8777"})
    EXPECT_EQ(MalliNimestä(nimi), std::nullopt) << nimi;
}

}  // namespace
}  // namespace sirutin
