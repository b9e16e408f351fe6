// SPDX-License-Identifier: GPL-3.0-or-later
// Begin Erase/Programming: the self-timed cycle, what happens when the
// programmer does not wait for it, and words written and read back on every
// model.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testinimet.h"
#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct JaksoTapaus {
  Malli malli;
  int pic;         // the option selected: 0 gives the 20 ms burn delay, the rest 5 ms
  uint32_t jakso;  // the chip's cycle time, 0 = the model's typical
  bool ehtii;      // the burn delay outlasts the cycle
};

class OhjelmointijaksoTesti : public ::testing::TestWithParam<JaksoTapaus> {};

// A command that arrives while the cycle runs is a violation, spoils the
// write (the cell is left erased) and, being a read, returns 0x3FFF.
TEST_P(OhjelmointijaksoTesti, BurnDelayAgainstCycleTime) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  p.ikkuna.pic = t.pic;
  if (t.jakso != 0) p.siru.AsetaOhjelmointiaika(t.jakso);
  ASSERT_TRUE(p.Käynnistä());
  p.Kirjoita(komento::kLataaOhjelma, 0x1234);
  const int16_t odotettu = t.ehtii ? 0x1234 : 0x3FFF;
  EXPECT_EQ(p.LueOhjelma(), odotettu);
  EXPECT_EQ(p.siru.OhjelmaSana(0), odotettu);
  if (t.ehtii) {
    EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
  } else {
    EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr("ohjelmointijakson aikana")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ajoitukset, OhjelmointijaksoTesti,
    ::testing::Values(JaksoTapaus{Malli::PIC16F84, 0, 0, true},   // 10 ms cycle, 20 ms wait
                      JaksoTapaus{Malli::PIC16F84, 0, 20, true},  // slowest 16F84
                      JaksoTapaus{Malli::PIC16F84, 1, 0, false},  // 16F87x option on a 16F84
                      JaksoTapaus{Malli::PIC16F84A, 1, 0, true},  // 4 ms cycle, 5 ms wait
                      JaksoTapaus{Malli::PIC16F877, 3, 0, true},
                      JaksoTapaus{Malli::PIC16F877, 3, 8, false}),
    [](const auto& info) {
      return testi::Testinimi({testi::Piiri(info.param.malli), "pic" + testi::Luku(info.param.pic),
                               "jakso" + testi::Luku(info.param.jakso)});
    });  // slowest 16F87x

TEST(Ohjelmointijakso, SpoiledWriteLeavesEveryKindOfCellErased) {
  Testipenkki p;
  p.siru.AsetaDataTavu(0, 0x12);
  p.siru.AsetaKonfigSana(0x2000, 0x0001);
  ASSERT_TRUE(p.Käynnistä());
  p.linkki.LähetäKomento(komento::kLataaData);
  p.linkki.LähetäSana(0x34);
  p.linkki.LähetäKomento(komento::kAloitaOhjelmointi);
  p.Konfiguraatioon();  // no wait: its clocks cut the data write short
  p.linkki.LähetäKomento(komento::kLataaOhjelma);
  p.linkki.LähetäSana(0x0002);
  p.linkki.LähetäKomento(komento::kAloitaOhjelmointi);
  p.linkki.Resetoi();  // and a reset cuts the ID word's write short
  EXPECT_EQ(p.siru.DataTavu(0), 0xFF);
  EXPECT_EQ(p.siru.KonfigSana(0x2000), 0x3FFF);
  EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr("kellopulssi ohjelmointijakson aikana"),
                                            HasSubstr("reset ohjelmointijakson aikana")));
}

// One violation per cycle, however many clocks hit it.
TEST(Ohjelmointijakso, WaitingOutTheCycleEndsTheCheck) {
  Testipenkki p;
  ASSERT_TRUE(p.Käynnistä());
  p.linkki.LähetäKomento(komento::kLataaOhjelma);
  p.linkki.LähetäSana(0x0F0F);
  p.linkki.LähetäKomento(komento::kAloitaOhjelmointi);
  p.Seuraava(3);
  p.linkki.Viive(4);
  p.Seuraava(3);
  EXPECT_EQ(p.siru.PC(), 6);  // the clocks were still decoded
  EXPECT_EQ(p.siru.Rikkeet().size(), 1u);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x3FFF);
}

class KirjoitusJaLukuTesti : public ::testing::TestWithParam<Malli> {};

// The write sequence's shape on every model: program words at the ends of
// memory, the ID words and configuration word after Load Configuration, the
// data bytes after counting up to 0x2800. Read back in a new session.
TEST_P(KirjoitusJaLukuTesti, WordsWrittenAreReadBack) {
  const Malli malli = GetParam();
  Testipenkki p(malli);
  const int loppu = MallinOhjelmaKoko(malli) - 1;
  const int dataLoppu = MallinDataKoko(malli) - 1;
  ASSERT_TRUE(p.Käynnistä());
  for (int a = 0; a <= loppu; ++a) {
    if (a < 2 || a == loppu) {
      const int16_t sana = static_cast<int16_t>(0x2000 + a);
      p.Kirjoita(komento::kLataaOhjelma, sana);
      EXPECT_EQ(p.LueOhjelma(), sana) << a;
    }
    p.Seuraava();
  }
  p.Konfiguraatioon();
  for (int j = 0; j < 4; ++j) {
    p.Kirjoita(komento::kLataaOhjelma, static_cast<int16_t>(0x3F80 + j));
    p.Seuraava();
  }
  p.Seuraava(3);
  p.Kirjoita(komento::kLataaOhjelma, 0x3FF1);
  p.Seuraava(2041);
  for (int h = 0; h <= dataLoppu; h += dataLoppu) {
    p.Kirjoita(komento::kLataaData, static_cast<int16_t>(0xA0 ^ h));
    EXPECT_EQ(p.LueData(), 0xA0 ^ h);
    p.Seuraava(dataLoppu);
  }
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());

  ASSERT_TRUE(p.Käynnistä());
  EXPECT_EQ(p.LueOhjelma(), 0x2000);
  p.Seuraava(loppu);
  EXPECT_EQ(p.LueOhjelma(), 0x2000 + loppu);
  p.Konfiguraatioon();
  EXPECT_EQ(p.LueOhjelma(), 0x3F80);
  p.Seuraava(3);
  EXPECT_EQ(p.LueOhjelma(), 0x3F83);
  p.Seuraava(3);
  EXPECT_EQ(p.LueOhjelma(), MallinLaiteTunnus(malli));
  p.Seuraava();
  EXPECT_EQ(p.LueOhjelma(), 0x3FF1 | MallinKonfigYkköset(malli));
  p.Seuraava(dataLoppu - 7);  // 0x2000 + dataLoppu: the last data byte
  EXPECT_EQ(p.LueData(), 0xA0 ^ dataLoppu);
  EXPECT_EQ(p.siru.DataTavu(0), 0xA0);
  EXPECT_EQ(p.siru.OhjelmaSana(1), 0x2001);
  EXPECT_EQ(p.siru.OhjelmaSana(2), 0x3FFF);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Mallit, KirjoitusJaLukuTesti,
                         ::testing::Values(Malli::PIC16F84, Malli::PIC16F84A, Malli::PIC16F870,
                                           Malli::PIC16F871, Malli::PIC16F872, Malli::PIC16F873,
                                           Malli::PIC16F874, Malli::PIC16F876, Malli::PIC16F877),
                         [](const auto& info) { return MallinNimi(info.param); });

// All 8192 words of a 16F877 with verification, then read again: on the fake
// clock this is about 50 simulated seconds and 2.5 million line operations.
TEST(Kirjoitus, WholeProgramMemoryOfA16F877) {
  Testipenkki p;
  p.siru.Nauhoita(false);
  auto sana = [](int a) { return static_cast<int16_t>((a * 0x9E5) & 0x3FFF); };
  ASSERT_TRUE(p.Käynnistä());
  for (int a = 0; a < 8192; ++a) {
    p.Kirjoita(komento::kLataaOhjelma, sana(a));
    ASSERT_EQ(p.LueOhjelma(), sana(a)) << a;
    p.Seuraava();
  }
  ASSERT_TRUE(p.Käynnistä());
  for (int a = 0; a < 8192; ++a) {
    ASSERT_EQ(p.LueOhjelma(), sana(a)) << a;
    p.Seuraava();
  }
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
  EXPECT_TRUE(p.siru.Nauhoitus().empty());
  EXPECT_TRUE(p.siru.Komennot().empty());
}

}  // namespace
}  // namespace sirutin
