// SPDX-License-Identifier: GPL-3.0-or-later
// Faults a test can inject: bits that never verify, words that fail a few
// times, no chip at all, an unplugged or busy port.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testinimet.h"
#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Bits set in maski are stuck at the matching bits of arvo, so luettu is kirjoitettu with those
// bits cleared and arvo put in their place. 0x12FF with maski 0x00F0 and arvo 0x0050 becomes
// 0x120F, then 0x125F.
struct JumiTapaus {
  uint16_t maski;
  uint16_t arvo;
  int16_t kirjoitettu;
  int16_t luettu;
};

class JumiTesti : public ::testing::TestWithParam<JumiTapaus> {};

TEST_P(JumiTesti, StuckBitsReadTheirValueWhateverIsWritten) {
  const auto& t = GetParam();
  Testipenkki p;
  p.siru.JumitaBitit(5, t.maski, t.arvo);
  ASSERT_TRUE(p.Käynnistä());
  // From 0 to word 4, the healthy neighbour; the single step inside the loop then lands on the
  // stuck word 5.
  p.Seuraava(4);
  for (int kerta = 0; kerta < 2; ++kerta) {  // writing again does not help
    p.Kirjoita(komento::kLataaOhjelma, 0x1111);
    EXPECT_EQ(p.LueOhjelma(), 0x1111);  // the neighbour works
    p.Seuraava();
    p.Kirjoita(komento::kLataaOhjelma, t.kirjoitettu);
    EXPECT_EQ(p.LueOhjelma(), t.luettu);
    // LueOhjelma came over the link, this looks into the chip's memory: the two must agree, so the
    // stuck bits are in the cell and not just in the reading.
    EXPECT_EQ(p.siru.OhjelmaSana(5), t.luettu);
    // The restart puts the counter back to 0 and four steps bring it to 4. Without it the second
    // round would start on word 5 and expect 0x1111 from the stuck cell.
    ASSERT_TRUE(p.Käynnistä());
    p.Seuraava(4);
  }
}

INSTANTIATE_TEST_SUITE_P(Bitit, JumiTesti,
                         ::testing::Values(JumiTapaus{0x0001, 0x0000, 0x3FFF, 0x3FFE},
                                           JumiTapaus{0x2000, 0x2000, 0x0000, 0x2000},
                                           JumiTapaus{0x00F0, 0x0050, 0x12FF, 0x125F},
                                           JumiTapaus{0x3FFF, 0x0000, 0x3FFF, 0x0000}),
                         [](const auto& info) {
                           // A case is named by its mask and value, as in maski00F0_arvo0050.
                           // Names must differ within a suite, so a new case needs a new pair, not
                           // just another written word.
                           return testi::Testinimi({"maski" + testi::Heksa(info.param.maski),
                                                    "arvo" + testi::Heksa(info.param.arvo)});
                         });

TEST(EpäonnistuKertaa, CellStaysErasedForTheGivenCyclesThenWorks) {
  Testipenkki p(Malli::PIC16F84);
  p.siru.AsetaOhjelmaSana(3, 0x0042);
  p.siru.EpäonnistuKertaa(3, 2);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(3);
  // Two failed cycles, then two good ones. The failures read 0x3FFF and not the earlier 0x0042: a
  // failed cycle still erases the old word.
  const int16_t tulokset[] = {0x3FFF, 0x3FFF, 0x0ACE, 0x0ACE};
  for (int16_t odotettu : tulokset) {
    p.Kirjoita(komento::kLataaOhjelma, 0x0ACE);
    EXPECT_EQ(p.LueOhjelma(), odotettu);
  }
  p.Seuraava();
  p.Kirjoita(komento::kLataaOhjelma, 0x0BCD);  // other cells are not affected
  EXPECT_EQ(p.LueOhjelma(), 0x0BCD);
  // An injected fault is not a breach of the programming protocol, so it leaves no entry here.
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

TEST(VikaannuDatatavu, ByteNeverTakesAWriteOthersDo) {
  Testipenkki p(Malli::PIC16F873);
  p.siru.AsetaDataTavu(0x21, 0x12);
  p.siru.VikaannuDatatavu(0x21);
  ASSERT_TRUE(p.Käynnistä());
  // Address 0x20 is the working neighbour just before the faulty 0x21.
  p.Seuraava(0x20);
  for (int i = 0; i < 2; ++i) {
    p.Kirjoita(komento::kLataaData, 0x55);
    EXPECT_EQ(p.LueData(), 0x55);
    p.Seuraava();
    p.Kirjoita(komento::kLataaData, 0x55);
    // The failed byte reads as erased, neither its first value 0x12 nor the 0x55 just sent.
    EXPECT_EQ(p.LueData(), 0xFF);
    EXPECT_EQ(p.siru.DataTavu(0x21), 0xFF);
    // 0x21 + 127 = 0xA0, which is 0x20 modulo 128.
    p.Seuraava(127);  // once round the 128 bytes, back to 0x20
  }
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

struct YhteysTapaus {
  SimuloituSiru::Yhteys yhteys;
  int16_t luettu;
};

class EiSiruaTesti : public ::testing::TestWithParam<YhteysTapaus> {};

// Without a chip LueSana returns whatever CTS shows, and nothing is written.
TEST_P(EiSiruaTesti, CtsStuckReadsAllZerosOrAllOnes) {
  Testipenkki p;
  p.siru.AsetaOhjelmaSana(0, 0x1234);
  p.siru.AsetaYhteys(GetParam().yhteys);
  // The port itself opens, so the reset succeeds even with no chip; only the missing programming
  // mode tells the difference.
  ASSERT_TRUE(p.linkki.Resetoi());
  p.linkki.OdotaResetinLoppu();
  EXPECT_FALSE(p.siru.Ohjelmointitilassa());
  EXPECT_EQ(p.LueOhjelma(), GetParam().luettu);
  // Were a chip listening, word 0 would turn from 0x1234 to 0x0000.
  p.Kirjoita(komento::kLataaOhjelma, 0x0000);
  EXPECT_EQ(p.LueData(), GetParam().luettu);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x1234);
  EXPECT_THAT(p.siru.Komennot(), IsEmpty());
}

// 16383 is 0x3FFF, all 14 data bits as ones.
INSTANTIATE_TEST_SUITE_P(
    Yhteydet, EiSiruaTesti,
    ::testing::Values(YhteysTapaus{SimuloituSiru::Yhteys::EiSiruaCTSAlhaalla, 0},
                      YhteysTapaus{SimuloituSiru::Yhteys::EiSiruaCTSYlhäällä, 16383}),
    [](const auto& info) {
      // Spelled by hand without ä, as a test name holds ASCII letters only. Every value but the
      // first gets the second name, so a third one would need its own branch.
      return std::string(info.param.yhteys == SimuloituSiru::Yhteys::EiSiruaCTSAlhaalla
                             ? "CTSAlhaalla"
                             : "CTSYlhaalla");
    });

// The port goes away after a given number of line operations: here after
// exactly one command.
TEST(Irrotus, LineOperationsFailAfterTheCountUntilPluggedBack) {
  Testipenkki p;
  ASSERT_TRUE(p.Käynnistä());
  p.siru.VikaannuOperaatioidenJälkeen(18);
  // The first increment fits in the 18 operations and moves the counter to 1; the second is lost.
  p.Seuraava(2);
  EXPECT_EQ(p.siru.PC(), 1);
  EXPECT_TRUE(p.siru.LinjaVika());
  EXPECT_TRUE(p.linkki.Vikaantunut());
  EXPECT_FALSE(p.siru.Syy().empty());
  p.siru.DTREnable(true);
  EXPECT_FALSE(p.siru.CTSHolding());  // the failed DTR did not reach the line either
  EXPECT_FALSE(p.siru.OdotaLähetys());

  EXPECT_FALSE(p.linkki.Resetoi());
  // The one message comes from this reset; the failed increments before it showed none.
  EXPECT_THAT(p.ikkuna.virheet, ElementsAre(kPorttiEiKäytettävissä));
  p.siru.Sulje();
  EXPECT_FALSE(p.siru.Avaa());
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());

  // A count of -1 removes the fault, but the port still has to be opened again, which also clears
  // the old failure and its cause.
  p.siru.VikaannuOperaatioidenJälkeen(-1);
  ASSERT_TRUE(p.siru.Avaa());
  EXPECT_FALSE(p.siru.LinjaVika());
  EXPECT_TRUE(p.siru.Syy().empty());
  // Restarting zeroes the counter, so the 1 below comes from the new increment and is not left
  // over from before the fault.
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava();
  EXPECT_EQ(p.siru.PC(), 1);
}

TEST(Avaus, FailsWithoutAPortOrOnABusyOne) {
  Testipenkki p;
  p.tila.PorttiNumero = 0;
  EXPECT_FALSE(p.linkki.Resetoi());
  EXPECT_FALSE(p.siru.PortOpen());
  // Copied now, because the next failure replaces the cause. The window shows the same message for
  // both failures; only this text tells them apart.
  const std::string eiPorttia = p.siru.Syy();
  EXPECT_FALSE(eiPorttia.empty());

  p.tila.PorttiNumero = 2;
  p.siru.AsetaVarattu(true);
  EXPECT_FALSE(p.linkki.Resetoi());
  EXPECT_FALSE(p.siru.PortOpen());
  EXPECT_FALSE(p.siru.Syy().empty());
  EXPECT_NE(p.siru.Syy(), eiPorttia);
  EXPECT_THAT(p.ikkuna.virheet, ElementsAre(kPorttiEiKäytettävissä, kPorttiEiKäytettävissä));

  p.siru.AsetaVarattu(false);
  EXPECT_TRUE(p.Käynnistä());
}

}  // namespace
}  // namespace sirutin
