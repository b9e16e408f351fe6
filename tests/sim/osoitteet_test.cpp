// SPDX-License-Identifier: GPL-3.0-or-later
// The address counter: program space wraps, configuration space is sticky,
// program memory aliases on its low bits, data EEPROM follows the counter's
// low bits wherever it stands.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testinimet.h"
#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;
using ::testing::IsEmpty;

TEST(Osoitelaskuri, ProgramSpaceWrapsToZero) {
  Testipenkki p;
  p.siru.AsetaOhjelmaSana(0, 0x0AAA);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(0x1FFF);
  EXPECT_EQ(p.siru.PC(), 0x1FFF);
  p.Seuraava();
  EXPECT_EQ(p.siru.PC(), 0);
  EXPECT_EQ(p.LueOhjelma(), 0x0AAA);
}

// Only a new entry into programming mode leaves configuration space.
TEST(Osoitelaskuri, ConfigurationSpaceIsStickyUntilTheNextReset) {
  Testipenkki p;
  p.siru.AsetaKonfigSana(0x2000, 0x0007);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(5);
  p.Konfiguraatioon();
  EXPECT_EQ(p.siru.PC(), 0x2000);
  p.Seuraava(0x1FFF);
  EXPECT_EQ(p.siru.PC(), 0x3FFF);
  p.Seuraava();
  EXPECT_EQ(p.siru.PC(), 0x2000);
  EXPECT_EQ(p.LueOhjelma(), 0x0007);
  ASSERT_TRUE(p.Käynnistä());
  EXPECT_EQ(p.siru.PC(), 0);
}

struct AliasTapaus {
  Malli malli;
  bool konfigista;  // count up from 0x2000 instead of 0
  int askelia;
  int solu;  // the program cell reached
};

class AliasTesti : public ::testing::TestWithParam<AliasTapaus> {};

// Program memory decodes only the low address bits, also past 0x200F.
TEST_P(AliasTesti, WriteAndReadReachTheAliasedCell) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  ASSERT_TRUE(p.Käynnistä());
  if (t.konfigista) p.Konfiguraatioon();
  p.Seuraava(t.askelia);
  p.Kirjoita(komento::kLataaOhjelma, 0x1357);
  EXPECT_EQ(p.siru.OhjelmaSana(t.solu), 0x1357);

  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(t.solu);
  EXPECT_EQ(p.LueOhjelma(), 0x1357);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Mallit, AliasTesti,
                         ::testing::Values(AliasTapaus{Malli::PIC16F84, false, 1024 + 3, 3},
                                           AliasTapaus{Malli::PIC16F870, false, 2048 + 0x7FF,
                                                       0x7FF},
                                           AliasTapaus{Malli::PIC16F873, false, 0x1ABC, 0xABC},
                                           AliasTapaus{Malli::PIC16F877, true, 0x10, 0x10},
                                           AliasTapaus{Malli::PIC16F84A, true, 0x405, 5},
                                           AliasTapaus{Malli::PIC16F874, true, 0x1FFF, 0xFFF}),
                         [](const auto& info) {
                           return testi::Testinimi({testi::Piiri(info.param.malli),
                                                    info.param.konfigista ? "konfigista" : "",
                                                    testi::Heksa(info.param.askelia)});
                         });

struct KonfigTapaus {
  int osoite;
  uint16_t luettu;
};

// What each location of configuration space reads on a 16F877 whose ID words
// and configuration word have been programmed, and whether a write sticks.
class KonfigTilaTesti : public ::testing::TestWithParam<KonfigTapaus> {};

TEST_P(KonfigTilaTesti, ReadsAndWritesPerLocation) {
  const auto& t = GetParam();
  Testipenkki p;
  for (int i = 0; i < 4; ++i) p.siru.AsetaKonfigSana(0x2000 + i, static_cast<uint16_t>(0x100 + i));
  p.siru.AsetaKonfigSana(0x2007, 0x3B31);
  ASSERT_TRUE(p.Käynnistä());
  p.Konfiguraatioon();
  p.Seuraava(t.osoite - 0x2000);
  EXPECT_EQ(p.LueOhjelma(), t.luettu);
  EXPECT_EQ(p.siru.KonfigSana(t.osoite), t.luettu);

  p.Kirjoita(komento::kLataaOhjelma, 0x2A5A);
  const bool kirjoitettava = t.osoite <= 0x2003 || t.osoite == 0x2007;
  const uint16_t odotettu = kirjoitettava ? (t.osoite == 0x2007 ? 0x2E5A : 0x2A5A) : t.luettu;
  EXPECT_EQ(p.LueOhjelma(), odotettu);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Osoitteet, KonfigTilaTesti,
    ::testing::Values(KonfigTapaus{0x2000, 0x100}, KonfigTapaus{0x2003, 0x103},
                      KonfigTapaus{0x2004, 0x3FFF}, KonfigTapaus{0x2005, 0x3FFF},
                      KonfigTapaus{0x2006, 0x09A0},  // device ID, read only
                      KonfigTapaus{0x2007, 0x3F31},  // bit 10 is not implemented: reads 1
                      KonfigTapaus{0x2008, 0x3FFF}, KonfigTapaus{0x200F, 0x3FFF}),
    [](const auto& info) { return "osoite" + testi::Heksa(info.param.osoite); });

struct KonfigSanaTapaus {
  Malli malli;
  int16_t kirjoitettu;
  int16_t luettu;
};

class KonfigSanaTesti : public ::testing::TestWithParam<KonfigSanaTapaus> {};

TEST_P(KonfigSanaTesti, UnimplementedBitsReadOne) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  ASSERT_TRUE(p.Käynnistä());
  p.Konfiguraatioon();
  p.Seuraava(7);
  p.Kirjoita(komento::kLataaOhjelma, t.kirjoitettu);
  EXPECT_EQ(p.LueOhjelma(), t.luettu);
}

INSTANTIATE_TEST_SUITE_P(Mallit, KonfigSanaTesti,
                         ::testing::Values(KonfigSanaTapaus{Malli::PIC16F84, 0x3BF1, 0x3BF1},
                                           KonfigSanaTapaus{Malli::PIC16F84A, 0x0000, 0x0000},
                                           KonfigSanaTapaus{Malli::PIC16F870, 0x0000, 0x0400},
                                           KonfigSanaTapaus{Malli::PIC16F873, 0x3B31, 0x3F31},
                                           KonfigSanaTapaus{Malli::PIC16F877, 0x3F31, 0x3F31}),
                         [](const auto& info) {
                           return testi::Testinimi({testi::Piiri(info.param.malli),
                                                    testi::Heksa(info.param.kirjoitettu & 0x3FFF)});
                         });

struct DataTapaus {
  Malli malli;
  bool konfigista;
  int askelia;
  int tavu;  // the EEPROM byte the counter reaches
};

class DataOsoiteTesti : public ::testing::TestWithParam<DataTapaus> {};

// The data EEPROM has no address of its own: the low 6, 7 or 8 bits of the
// counter pick the byte, in program or configuration space alike.
TEST_P(DataOsoiteTesti, CounterLowBitsPickTheByte) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  ASSERT_TRUE(p.Käynnistä());
  if (t.konfigista) p.Konfiguraatioon();
  p.Seuraava(t.askelia);
  p.Kirjoita(komento::kLataaData, 0x3FA5);  // only the low 8 bits are kept
  EXPECT_EQ(p.siru.DataTavu(t.tavu), 0xA5);
  EXPECT_EQ(p.LueData(), 0xA5);
  EXPECT_EQ(p.siru.OhjelmaSana(t.tavu), 0x3FFF);  // program memory untouched
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Mallit, DataOsoiteTesti,
                         ::testing::Values(DataTapaus{Malli::PIC16F84, false, 70, 6},
                                           DataTapaus{Malli::PIC16F872, false, 63, 63},
                                           DataTapaus{Malli::PIC16F873, false, 200, 72},
                                           DataTapaus{Malli::PIC16F877, false, 0x1FF, 0xFF},
                                           // where the write sequence puts the data: 0x2800
                                           DataTapaus{Malli::PIC16F877, true, 0x800, 0},
                                           DataTapaus{Malli::PIC16F874, true, 0x85, 5}),
                         [](const auto& info) {
                           return testi::Testinimi({testi::Piiri(info.param.malli),
                                                    info.param.konfigista ? "konfigista" : "",
                                                    testi::Heksa(info.param.askelia)});
                         });

TEST(DataMuisti, UndefinedHighBitsComeFromTheSetting) {
  Testipenkki p(Malli::PIC16F84);
  p.siru.AsetaDataTavu(0, 0x5A);
  ASSERT_TRUE(p.Käynnistä());
  EXPECT_EQ(p.LueData(), 0x005A);
  p.siru.AsetaDatanYläbitit(0x3F00);
  EXPECT_EQ(p.LueData(), 0x3F5A);
}

}  // namespace
}  // namespace sirutin
