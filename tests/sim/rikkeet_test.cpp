// SPDX-License-Identifier: GPL-3.0-or-later
// Protocol checks: what the programmer must never do is recorded, and a
// programmer that keeps to the protocol leaves the list empty.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "testinimet.h"
#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class KieltoTesti : public ::testing::TestWithParam<int> {};

// Bulk erases, programming-only cycles and undefined codes: recorded, no
// effect, no data phase (the next command decodes normally).
TEST_P(KieltoTesti, CodeNeverSentIsRecordedAndIgnored) {
  const int koodi = GetParam();
  Testipenkki p;
  p.siru.AsetaOhjelmaSana(0, 0x1234);
  p.siru.AsetaDataTavu(0, 0x56);
  ASSERT_TRUE(p.Käynnistä());
  p.linkki.LähetäKomento(static_cast<int16_t>(koodi));
  p.Seuraava();
  char heksa[8];
  std::snprintf(heksa, sizeof heksa, "0x%02X", static_cast<unsigned>(koodi));
  EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr(heksa)));
  ASSERT_EQ(p.siru.Komennot().size(), 2u);
  EXPECT_EQ(p.siru.Komennot()[0].koodi, koodi);
  EXPECT_EQ(p.siru.Komennot()[0].data, std::nullopt);
  EXPECT_EQ(p.siru.Komennot()[1].koodi, komento::kSeuraavaOsoite);
  EXPECT_EQ(p.siru.PC(), 1);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x1234);
  EXPECT_EQ(p.siru.DataTavu(0), 0x56);
}

INSTANTIATE_TEST_SUITE_P(Koodit, KieltoTesti,
                         ::testing::Values(0x18, 0x09, 0x0B, 0x01, 0x07, 0x1F, 0x0A, 0x10, 0x1E),
                         [](const auto& info) { return "komento" + testi::Heksa(info.param, 2); });

struct LepoTapaus {
  bool rts;
  bool dtr;
  int32_t odotus;  // Viive with the lines as set (it lasts one ms more); -1 = none
  uint32_t raja;   // AsetaLepoRaja
  bool rike;
};

class LepoTesti : public ::testing::TestWithParam<LepoTapaus> {};

// Between operations the lines rest low; a line left high across a wait is
// recorded, a high line with no wait between operations is normal bit work.
TEST_P(LepoTesti, LineHighAcrossAWait) {
  const auto& t = GetParam();
  Testipenkki p;
  p.siru.AsetaLepoRaja(t.raja);
  ASSERT_TRUE(p.Käynnistä());
  p.siru.RTSEnable(t.rts);
  p.siru.DTREnable(t.dtr);
  if (t.odotus >= 0) p.linkki.Viive(t.odotus);
  p.siru.RTSEnable(false);
  p.siru.DTREnable(false);
  if (t.rike) {
    EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr("odotuksen yli")));
  } else {
    EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Linjat, LepoTesti,
    ::testing::Values(LepoTapaus{true, false, 5, 2, true}, LepoTapaus{false, true, 5, 2, true},
                      LepoTapaus{true, true, 1000, 2, true},
                      LepoTapaus{true, false, 0, 2, false},  // one tick
                      LepoTapaus{true, true, -1, 2, false},
                      LepoTapaus{false, false, 1000, 2, false},
                      LepoTapaus{true, false, 5, 50, false}, LepoTapaus{true, false, 60, 50, true},
                      LepoTapaus{true, true, 1000, 0, false}),
    [](const auto& info) {
      const LepoTapaus& t = info.param;
      return testi::Testinimi({t.rts ? "RTS" : "", t.dtr ? "DTR" : "",
                               "odotus" + testi::Luku(t.odotus), "raja" + testi::Luku(t.raja)});
    });

TEST(Rikkeet, DataHighWhenACommandStarts) {
  Testipenkki p;
  ASSERT_TRUE(p.Käynnistä());
  p.linkki.LähetäKomento(0x26);  // bit 5 set: DTR is left high
  p.linkki.LähetäKomento(komento::kSeuraavaOsoite);
  EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr("0x26"), HasSubstr("komennon alkaessa")));
}

// The host must release its data line while the chip drives it.
TEST(Rikkeet, DataHighWhileTheChipDrives) {
  Testipenkki p;
  ASSERT_TRUE(p.Käynnistä());
  p.linkki.LähetäKomento(komento::kLueOhjelma);
  for (int i = 0; i < 16; ++i) p.linkki.LähetäBitti(i == 3);
  EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr("ajaa datalinjaa")));
  p.Seuraava();
  EXPECT_EQ(p.siru.PC(), 1);  // the read's 16 clocks ended it all the same
}

TEST(Rikkeet, LineOperationsOnAClosedPort) {
  Testipenkki p;
  p.siru.RTSEnable(true);
  p.siru.DTREnable(true);
  EXPECT_FALSE(p.siru.CTSHolding());
  EXPECT_EQ(p.siru.Rikkeet().size(), 3u);
  EXPECT_THAT(p.siru.Rikkeet(), ::testing::Each(HasSubstr("suljetussa portissa")));
  EXPECT_EQ(p.siru.LinjaOperaatioita(), 3);
  EXPECT_FALSE(p.siru.Output());
  // The lines did not move: the port opens and the chip enters programming mode.
  EXPECT_TRUE(p.Käynnistä());
  EXPECT_EQ(p.siru.Rikkeet().size(), 3u);
}

}  // namespace
}  // namespace sirutin
