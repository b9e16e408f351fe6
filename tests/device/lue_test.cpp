// SPDX-License-Identifier: GPL-3.0-or-later
// The read against the simulated chip: what is read, what stays clear, the
// progress totals, abort and port failures.
#include "device/lue.h"

#include <gtest/gtest.h>

#include <tuple>

#include "device/ohjelmoi.h"
#include "laite_testi.h"
#include "testinimet.h"

namespace sirutin {
namespace {

using testi::LaiteTesti;
using testi::Polku;

// Fills a simulated chip, runs LueKontrolleri on it and compares the image left in tila with what
// the chip held. A LaiteTesti bundles the chip, the state, the link and a recording window for one
// of the two paths. Setup has to come before the read: chip contents, the selected option, or a
// hook on the window's events that raises the abort flag while the read is under way. The checks
// then follow the returned LuvunTulos, since a finished, an aborted and a failed read leave the
// state and the window differently.
const auto kPolut = ::testing::Values(Polku::Sarja, Polku::Ftdi);

struct LukuTapaus {
  Malli malli;
  // Program words plus data bytes plus 6, as the window shows it: 1024 + 64 + 6 = 1094 for the
  // 16F84.
  int16_t tavut;
  // End value of the progress counter, program words plus data bytes plus 2048: 8192 + 256 + 2048
  // = 10496 for the 16F876.
  int16_t maksimi;
};

class TäysiLuku : public ::testing::TestWithParam<std::tuple<LukuTapaus, Polku>> {};

TEST_P(TäysiLuku, EveryLocationOfTheSelectedControllerIsRead) {
  const LukuTapaus tapaus = std::get<0>(GetParam());
  LaiteTesti t(tapaus.malli, std::get<1>(GetParam()));
  const int koko = t.siru.OhjelmaKoko();
  // 13 is odd, so no two addresses below 0x4000 get the same 14-bit value (word 0 holds 7, word 1
  // holds 20). A read shifted by even one address therefore shows.
  for (int i = 0; i < koko; ++i)
    t.siru.AsetaOhjelmaSana(i, static_cast<uint16_t>((i * 13 + 7) & 0x3FFF));
  for (int j = 0; j < 4; ++j) t.siru.AsetaKonfigSana(0x2000 + j, static_cast<uint16_t>(0x10 + j));
  t.siru.AsetaKonfigSana(0x2007, 0x3FF1);  // no code protection on any family
  for (int h = 0; h < t.siru.DataKoko(); ++h)
    t.siru.AsetaDataTavu(h, static_cast<uint8_t>(h ^ 0x5A));
  // A file loaded before the read is gone afterwards.
  t.tila.KonfigMuisti[5] = {0x1234, true};
  // Lies past the end of the smaller controllers, where only clearing can remove it; on the 16F876
  // the read has to overwrite it.
  t.tila.OhjelmaMuisti[8191] = {1, true};

  EXPECT_EQ(LueKontrolleri(t.tila, t.linkki, t.ikkuna), LuvunTulos::Valmis);

  const MuistiRajat rajat = kRajat[MallinRyhmä(tapaus.malli)];
  EXPECT_EQ(t.tila.OhjelmaLoppu, rajat.OhjelmaLoppu);
  // Goes through the whole buffer, not just the controller's part, so that stale words above
  // OhjelmaLoppu are caught too.
  for (int i = 0; i < osoite::kOhjelmaKoko; ++i) {
    const MuistiPaikka& p = t.tila.OhjelmaMuisti[i];
    if (i <= rajat.OhjelmaLoppu) {
      ASSERT_TRUE(p.Asetettu && p.Arvo == ((i * 13 + 7) & 0x3FFF)) << i;
    } else {
      ASSERT_FALSE(p.Asetettu) << i;
    }
  }
  for (int j = 0; j < 4; ++j) EXPECT_EQ(t.tila.KonfigMuisti[j].Arvo, 0x10 + j);
  EXPECT_TRUE(t.tila.KonfigMuisti[7].Asetettu);
  // Compared with what the simulated chip holds after the setup, not with the constant given to
  // it.
  EXPECT_EQ(t.tila.KonfigMuisti[7].Arvo, t.siru.KonfigSana(0x2007));
  // 0x2004-0x2006 are left out of the read; index 5 was set beforehand, so this also proves the
  // clearing.
  for (int j = 4; j < 7; ++j) EXPECT_FALSE(t.tila.KonfigMuisti[j].Asetettu);
  for (int h = 0; h <= rajat.DataLoppu; ++h) {
    ASSERT_TRUE(t.tila.DataMuisti[h].Asetettu);
    ASSERT_EQ(t.tila.DataMuisti[h].Arvo, h ^ 0x5A) << h;
  }
  EXPECT_EQ(t.tila.DataMaara, rajat.DataLoppu + 1);
  EXPECT_EQ(t.ikkuna.tavut, std::to_string(tapaus.tavut));
  EXPECT_EQ(t.tila.PalkkiMaksimi, tapaus.maksimi);
  // The counter has to land exactly on the maximum; a skipped or doubly counted step would miss
  // it.
  EXPECT_EQ(t.tila.PalkkiLaskuri, tapaus.maksimi);
  EXPECT_EQ(t.ikkuna.prosentit.back(), "100%");
  EXPECT_EQ(t.ikkuna.painikkeet.back(), "Keskeytä luku");
  EXPECT_TRUE(t.tila.DataTila);
  EXPECT_EQ(t.ikkuna.aloituksia, 1);
  EXPECT_EQ(t.ikkuna.lopetuksia, 1);
  EXPECT_EQ(t.ikkuna.piippauksia, 1);
  EXPECT_TRUE(t.ikkuna.virheet.empty());
  EXPECT_TRUE(t.siru.Rikkeet().empty()) << t.siru.Rikkeet().front();
}

INSTANTIATE_TEST_SUITE_P(
    Ryhmät, TäysiLuku,
    ::testing::Combine(::testing::Values(LukuTapaus{Malli::PIC16F84, 1094, 3136},
                                         LukuTapaus{Malli::PIC16F870, 2118, 4160},
                                         LukuTapaus{Malli::PIC16F873, 4230, 6272},
                                         LukuTapaus{Malli::PIC16F876, 8454, 10496}),
                       kPolut),
    [](const auto& info) {
      return testi::Testinimi({testi::Piiri(std::get<0>(info.param).malli),
                               std::get<1>(info.param) == Polku::Sarja ? "Sarja" : "Ftdi"});
    });

// Every test runs on both paths, as the write's do.
class LukuTesti : public ::testing::TestWithParam<Polku>, public LaiteTesti {
 protected:
  LukuTesti() : LaiteTesti(Malli::PIC16F84, GetParam()) {}
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  // This covers the fixture's own chip, not a LaiteTesti built inside a test.
  void TearDown() override { EXPECT_TRUE(siru.Rikkeet().empty()) << siru.Rikkeet().front(); }
};

TEST_P(LukuTesti, FollowsTheSelectedOptionNotTheChip) {
  LaiteTesti t(Malli::PIC16F877, GetParam());
  // Option 0 carries the 16F84's limits, 1024 words and 64 bytes, although the chip is a 16F877.
  t.ikkuna.pic = 0;
  EXPECT_EQ(LueKontrolleri(t.tila, t.linkki, t.ikkuna), LuvunTulos::Valmis);
  EXPECT_EQ(t.tila.OhjelmaLoppu, 1023);
  EXPECT_FALSE(t.tila.OhjelmaMuisti[1024].Asetettu);
  EXPECT_TRUE(t.tila.DataMuisti[63].Asetettu);
  EXPECT_FALSE(t.tila.DataMuisti[64].Asetettu);
}

TEST_P(LukuTesti, AbortKeepsWhatWasReadAndClearsTheRest) {
  tila.DataMaara = 5;
  ikkuna.tapahtumassa = [&](int n) {
    // Event 1 is the start and each word then runs one, so word k is event k + 2 and event 101
    // falls in word 99. That word is still stored; word 100 is not.
    if (n == 1 + 100) tila.Keskeytys = true;  // during word 99
  };
  EXPECT_EQ(LueKontrolleri(tila, linkki, ikkuna), LuvunTulos::Keskeytetty);
  EXPECT_TRUE(tila.OhjelmaMuisti[99].Asetettu);
  EXPECT_FALSE(tila.OhjelmaMuisti[100].Asetettu);
  // The count from before survives, because the read ended before the data area.
  EXPECT_EQ(tila.DataMaara, 5);
  EXPECT_TRUE(tila.Keskeytys);
  EXPECT_EQ(ikkuna.lopetuksia, 1);
  EXPECT_EQ(ikkuna.piippauksia, 0);
  EXPECT_FALSE(ikkuna.toimintoKäynnissä);
}

TEST_P(LukuTesti, AbortDuringTheConfigurationAreaStopsAfterItsWord) {
  // Events: start, 1024 program words, Load Configuration's word, then ID word 0.
  ikkuna.tapahtumassa = [&](int n) {
    // Event 1027. The data area comes after the configuration area, so it stays clear as well.
    if (n == 1 + 1024 + 1 + 1) tila.Keskeytys = true;
  };
  EXPECT_EQ(LueKontrolleri(tila, linkki, ikkuna), LuvunTulos::Keskeytetty);
  EXPECT_TRUE(tila.KonfigMuisti[0].Asetettu);
  EXPECT_FALSE(tila.KonfigMuisti[1].Asetettu);
  EXPECT_FALSE(tila.DataMuisti[0].Asetettu);
}

TEST_P(LukuTesti, ResetFailingLeavesEverythingAsItWas) {
  tila.PorttiNumero = 0;
  // Must survive: the old image may be cleared only once the reset has succeeded.
  tila.OhjelmaMuisti[3] = {0x55, true};
  EXPECT_EQ(LueKontrolleri(tila, linkki, ikkuna), LuvunTulos::Epäonnistui);
  EXPECT_TRUE(tila.OhjelmaMuisti[3].Asetettu);
  EXPECT_EQ(ikkuna.aloituksia, 0);
  EXPECT_TRUE(ikkuna.tavut.empty());
  EXPECT_EQ(ikkuna.virheet.size(), 1u);
}

TEST_P(LukuTesti, NoChipReadsTheLineStates) {
  // The read verifies nothing, so a missing chip still ends in Valmis. A CTS line that never moves
  // gives the same value for all 14 bits: 0 or 0x3FFF.
  for (auto [yhteys, sana] : {std::pair{SimuloituSiru::Yhteys::EiSiruaCTSAlhaalla, 0},
                              std::pair{SimuloituSiru::Yhteys::EiSiruaCTSYlhäällä, 0x3FFF}}) {
    LaiteTesti t(Malli::PIC16F84, GetParam());
    t.siru.AsetaYhteys(yhteys);
    EXPECT_EQ(LueKontrolleri(t.tila, t.linkki, t.ikkuna), LuvunTulos::Valmis);
    EXPECT_EQ(t.tila.OhjelmaMuisti[0].Arvo, sana);
    EXPECT_EQ(t.tila.DataMuisti[63].Arvo, sana);
  }
}

// On the serial port the read stops at the word the port failed in; on a
// streaming port the reads go out in programs of up to kLukujaVioinOhi
// locations, and the failure shows when its program has gone out.
TEST_P(LukuTesti, PortFailingMidReadEndsItWithinOneProgram) {
  // A location is 83 line operations; on the adapter its 14 samples of CTS
  // take no byte of their own.
  Irrota(500 * (GetParam() == Polku::Ftdi ? 83 - 14 : 83));
  EXPECT_EQ(LueKontrolleri(tila, linkki, ikkuna), LuvunTulos::Epäonnistui);
  ASSERT_EQ(ikkuna.ilmoitukset.size(), 1u);
  EXPECT_EQ(ikkuna.ilmoitukset[0].koodi, Virhekoodi::PorttiKatkesi);
  EXPECT_EQ(ikkuna.ilmoitukset[0].toiminto, "Luku");
  EXPECT_EQ(ikkuna.lopetuksia, 1);
  EXPECT_EQ(ikkuna.piippauksia, 0);
  // At most 500 whole locations fit before the port fails, and the one in progress makes 501. On
  // the adapter the counter may be ahead by one program of reads.
  EXPECT_LE(tila.PalkkiLaskuri, 501 + (GetParam() == Polku::Ftdi ? Linkki::kLukujaVioinOhi : 0));
  EXPECT_FALSE(siru.PortOpen());
  // On either path the chip saw its lines drop.
  EXPECT_EQ(siru.Nauhoitus().back().laji, SimuloituSiru::Operaatio::Laji::Sulje);
}

TEST_P(LukuTesti, ImageReadWithHighDataBitsWritesCleanlyToAnotherChip) {
  siru.AsetaDatanYläbitit(0x3F00);
  for (int h = 0; h < 64; ++h) siru.AsetaDataTavu(h, static_cast<uint8_t>(h));
  ASSERT_EQ(LueKontrolleri(tila, linkki, ikkuna), LuvunTulos::Valmis);
  EXPECT_EQ(tila.DataMuisti[7].Arvo, 0x3F07);  // stored unmasked

  LaiteTesti toinen(Malli::PIC16F84, GetParam());
  toinen.tila = tila;
  // The state was copied whole, port number included, so the port is set again for the second rig.
  toinen.tila.PorttiNumero = 1;
  EXPECT_EQ(Ohjelmoi(toinen.tila, toinen.linkki, toinen.ikkuna), KirjoituksenTulos::Valmis);
  EXPECT_TRUE(toinen.ikkuna.virheet.empty());
  // The image holds 0x3F07; the write sends and verifies the low byte alone, so the high bits
  // neither reach the EEPROM nor fail the verification.
  EXPECT_EQ(toinen.siru.DataTavu(7), 7);
  EXPECT_EQ(toinen.siru.OhjelmaSana(1023), siru.OhjelmaSana(1023));
}

INSTANTIATE_TEST_SUITE_P(Polut, LukuTesti, kPolut, testi::PolunNimi);

}  // namespace
}  // namespace sirutin
