// SPDX-License-Identifier: GPL-3.0-or-later
// The chosen-location read against the simulated chip: what it reads, what it
// passes over, the line operations it is counted at, abort and port failure;
// and the line-operation counts of the full write and read that the speed
// estimate rests on.
#include "device/sirun_luku.h"

#include <gtest/gtest.h>

#include "device/arvio.h"
#include "device/ohjelmoi.h"
#include "laite_testi.h"
#include "testinimet.h"

namespace sirutin {
namespace {

using testi::LaiteTesti;

// A chip whose every location differs from the erased value and from its
// neighbours.
void TäytäSiru(SimuloituSiru& siru) {
  // 29 is odd, so multiplying modulo 0x4000 gives each address a word of its own. The first
  // address whose word would be 0x3FFF is 14124 (14124 * 29 + 3 = 25 * 0x4000 - 1), far above the
  // 8192 words of a 16F877.
  for (int i = 0; i < siru.OhjelmaKoko(); ++i)
    siru.AsetaOhjelmaSana(i, static_cast<uint16_t>((i * 29 + 3) & 0x3FFF));
  for (int j = 0; j < 4; ++j) siru.AsetaKonfigSana(0x2000 + j, static_cast<uint16_t>(0x20 + j));
  siru.AsetaKonfigSana(0x2007, 0x3FF2);  // no code protection on any family
  for (int h = 0; h < siru.DataKoko(); ++h) siru.AsetaDataTavu(h, static_cast<uint8_t>(h ^ 0xA5));
}

// The configuration words are fetched with the program read command, so this sum covers all three
// memories.
int Lukuja(const LaiteTesti& t) {
  return t.Komentoja(komento::kLueOhjelma) + t.Komentoja(komento::kLueData);
}

class KokoSiru : public ::testing::TestWithParam<Malli> {};

TEST_P(KokoSiru, ReadsEveryLocationAtItsCountedCost) {
  LaiteTesti t(GetParam());
  TäytäSiru(t.siru);
  const Lukualue alue = Lukualue::KokoSiru(t.siru.OhjelmaKoko(), t.siru.DataKoko());
  ASSERT_TRUE(AloitaOhjelmointitila(t.linkki));
  EXPECT_EQ(LueAlue(t.tila, t.linkki, t.ikkuna, alue, true), LuvunTulos::Valmis);

  // Loops over the whole image array rather than the chip's size, so a read that runs past the end
  // of a smaller chip is caught too.
  for (int i = 0; i < osoite::kOhjelmaKoko; ++i) {
    const MuistiPaikka& p = t.tila.OhjelmaMuisti[i];
    if (i < t.siru.OhjelmaKoko()) {
      ASSERT_TRUE(p.Asetettu && p.Arvo == t.siru.OhjelmaSana(i)) << i;
    } else {
      ASSERT_FALSE(p.Asetettu) << i;
    }
  }
  for (int j : {0, 1, 2, 3, 7})
    EXPECT_EQ(t.tila.KonfigMuisti[j].Arvo, t.siru.KonfigSana(0x2000 + j));
  // A whole-chip area passes over 0x2004 to 0x2006, device ID included; Lukualue::Tunnisteet() is
  // the area that fetches 0x2006.
  for (int j : {4, 5, 6}) EXPECT_FALSE(t.tila.KonfigMuisti[j].Asetettu);
  for (int h = 0; h < osoite::kDataKoko; ++h) {
    const MuistiPaikka& p = t.tila.DataMuisti[h];
    if (h < t.siru.DataKoko()) {
      ASSERT_TRUE(p.Asetettu && p.Arvo == t.siru.DataTavu(h)) << h;
    } else {
      ASSERT_FALSE(p.Asetettu) << h;
    }
  }
  // Exact equality makes a superfluous or missing command fail here even when every value read is
  // right.
  EXPECT_EQ(t.siru.LinjaOperaatioita(), kAloituksenOperaatiot + AlueenOperaatiot(alue));
  EXPECT_EQ(t.ikkuna.palkinArvo, t.ikkuna.palkinMaksimi);
  EXPECT_EQ(t.ikkuna.prosentit.back(), "100%");
  EXPECT_TRUE(t.siru.Rikkeet().empty()) << t.siru.Rikkeet().front();
}

// Takes one model from each of the groups 0 to 3, which differ in memory size. The lambda's result
// becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Mallit, KokoSiru,
                         ::testing::Values(Malli::PIC16F84, Malli::PIC16F872, Malli::PIC16F873,
                                           Malli::PIC16F877),
                         [](const auto& info) { return testi::Piiri(info.param); });

class AlueenLukuTesti : public ::testing::Test, public LaiteTesti {
 protected:
  AlueenLukuTesti() : LaiteTesti(Malli::PIC16F873) { TäytäSiru(siru); }
  // Runs after each test of the fixture. The streamed front() is evaluated only when the
  // expectation fails, so an empty list is never dereferenced.
  void TearDown() override { EXPECT_TRUE(siru.Rikkeet().empty()) << siru.Rikkeet().front(); }

  // Programming mode has to be entered before LueAlue can send commands. A failed start gives the
  // same result as a failed read, so a test that must tell them apart calls AloitaOhjelmointitila
  // itself.
  LuvunTulos Lue(const Lukualue& alue) {
    if (!AloitaOhjelmointitila(linkki)) return LuvunTulos::Epäonnistui;
    return LueAlue(tila, linkki, ikkuna, alue, false);
  }
};

TEST_F(AlueenLukuTesti, ReadsOnlyWhatTheImageSetsAndStopsAtItsLastLocation) {
  OhjelmoijaTila kuva;
  kuva.OhjelmaMuisti[5] = {1, true};
  kuva.OhjelmaMuisti[700] = {1, true};
  kuva.OhjelmaLoppu = 900;  // the walk ends at the last set word, not here
  kuva.KonfigMuisti[2] = {1, true};
  kuva.KonfigMuisti[7] = {1, true};
  kuva.DataMuisti[3] = {1, true};
  kuva.DataMuisti[100] = {1, true};
  kuva.DataMuisti[127] = {1, true};  // beyond the data end given below
  // The data end is inclusive: byte 100 is read, byte 127 is not.
  const Lukualue alue = Lukualue::Kuvasta(kuva, 100);

  EXPECT_EQ(Lue(alue), LuvunTulos::Valmis);
  // Two program words, two configuration words and two data bytes.
  EXPECT_EQ(Lukuja(*this), 6);
  EXPECT_EQ(tila.OhjelmaMuisti[5].Arvo, siru.OhjelmaSana(5));
  EXPECT_EQ(tila.OhjelmaMuisti[700].Arvo, siru.OhjelmaSana(700));
  EXPECT_FALSE(tila.OhjelmaMuisti[6].Asetettu);
  EXPECT_EQ(tila.KonfigMuisti[2].Arvo, 0x22);
  EXPECT_FALSE(tila.KonfigMuisti[0].Asetettu);
  EXPECT_EQ(tila.KonfigMuisti[7].Arvo, 0x3FF2);
  EXPECT_EQ(tila.DataMuisti[3].Arvo, 3 ^ 0xA5);
  EXPECT_EQ(tila.DataMuisti[100].Arvo, 100 ^ 0xA5);
  EXPECT_FALSE(tila.DataMuisti[127].Asetettu);
  // Increments: 701 program locations, 0x2000 to 0x27FF, 101 data locations.
  EXPECT_EQ(Komentoja(komento::kSeuraavaOsoite), 701 + 0x800 + 101);
  EXPECT_EQ(siru.LinjaOperaatioita(), kAloituksenOperaatiot + AlueenOperaatiot(alue));
}

TEST_F(AlueenLukuTesti, IdentificationWordsNeedNoWalkThroughMemory) {
  siru.AsetaKonfigSana(0x2007, 0x3FFF);
  const Lukualue alue = Lukualue::Tunnisteet();
  EXPECT_EQ(Lue(alue), LuvunTulos::Valmis);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(tila.KonfigMuisti[j].Arvo, 0x20 + j);
  EXPECT_EQ(tila.KonfigMuisti[6].Arvo, MallinLaiteTunnus(Malli::PIC16F873));
  EXPECT_EQ(tila.KonfigMuisti[7].Arvo, 0x3FFF);
  // One increment for each of 0x2000 to 0x2007, also for 0x2004 and 0x2005, which are stepped over
  // unread.
  EXPECT_EQ(Komentoja(komento::kSeuraavaOsoite), 8);
  EXPECT_EQ(Komentoja(komento::kLueData), 0);
  EXPECT_EQ(siru.LinjaOperaatioita(), kAloituksenOperaatiot + AlueenOperaatiot(alue));
  // Load Configuration, six reads, eight increments.
  EXPECT_EQ(AlueenOperaatiot(alue), 66 + 6 * 65 + 8 * 18);
}

TEST_F(AlueenLukuTesti, EmptyAreaSendsNothing) {
  EXPECT_EQ(Lue(Lukualue{}), LuvunTulos::Valmis);
  // Lue still enters programming mode, so this also shows that the start itself sends no command.
  EXPECT_TRUE(siru.Komennot().empty());
  EXPECT_EQ(AlueenOperaatiot(Lukualue{}), 0);
}

TEST_F(AlueenLukuTesti, EarlierImagesAreCleared) {
  tila.OhjelmaMuisti[9] = {0x55, true};
  tila.DataMuisti[9] = {0x55, true};
  // Only 0x2007 is read, yet the program and data images must be emptied as well, or values of an
  // earlier chip would pass for this one's.
  EXPECT_EQ(Lue(Lukualue::Konfiguraatiosana()), LuvunTulos::Valmis);
  EXPECT_FALSE(tila.OhjelmaMuisti[9].Asetettu);
  EXPECT_FALSE(tila.DataMuisti[9].Asetettu);
  EXPECT_TRUE(tila.KonfigMuisti[7].Asetettu);
}

TEST_F(AlueenLukuTesti, AbortStopsAfterTheCurrentLocation) {
  ikkuna.tapahtumassa = [&](int n) {
    if (n == 10) tila.Keskeytys = true;  // the events of word 9's read
  };
  tila.Keskeytys = true;  // left over from an earlier job: cleared at the start
  EXPECT_EQ(Lue(Lukualue::KokoSiru(4096, 128)), LuvunTulos::Keskeytetty);
  // The word already fetched when the abort is noticed is kept; the next one is not started.
  EXPECT_TRUE(tila.OhjelmaMuisti[9].Asetettu);
  EXPECT_FALSE(tila.OhjelmaMuisti[10].Asetettu);
}

TEST_F(AlueenLukuTesti, PortFailingEndsTheReadWithTheMessage) {
  // A program word costs 65 line operations to read and 18 to step past, 83 in all, so the limit
  // of 16600 equals 200 words and word 201 is out of reach.
  siru.VikaannuOperaatioidenJälkeen(200 * (18 + 47 + 18));
  EXPECT_EQ(Lue(Lukualue::KokoSiru(4096, 128)), LuvunTulos::Epäonnistui);
  ASSERT_EQ(ikkuna.ilmoitukset.size(), 1u);
  EXPECT_EQ(ikkuna.ilmoitukset[0].koodi, Virhekoodi::PorttiKatkesi);
  EXPECT_EQ(ikkuna.ilmoitukset[0].toiminto, "Luku");
  EXPECT_FALSE(tila.OhjelmaMuisti[201].Asetettu);
  EXPECT_FALSE(siru.PortOpen());
}

TEST_F(AlueenLukuTesti, ResetFailingShowsThePortMessage) {
  tila.PorttiNumero = 0;
  EXPECT_FALSE(AloitaOhjelmointitila(linkki));
  // Comparing the whole list also rules out a second message for the same failure.
  EXPECT_EQ(ikkuna.ilmoitukset, std::vector<Virhe>{{.koodi = Virhekoodi::EiPorttia}});
}

// --- the counts behind the speed estimate ---------------------------------------

class Työmäärät : public ::testing::TestWithParam<Malli> {};

TEST_P(Työmäärät, FullWriteAndReadSendTheCountedLineOperations) {
  LaiteTesti kirjoitus(GetParam());
  kirjoitus.TäytäKuva(MallinRyhmä(GetParam()), 0x3FF1);
  ASSERT_EQ(Ohjelmoi(kirjoitus.tila, kirjoitus.linkki, kirjoitus.ikkuna),
            KirjoituksenTulos::Valmis);
  EXPECT_EQ(kirjoitus.siru.LinjaOperaatioita(), KirjoituksenTyömäärä(GetParam()).linjaoperaatiot);

  // A fresh simulated chip starts its count from zero, so the write's operations do not leak into
  // the read's.
  LaiteTesti luku(GetParam());
  ASSERT_EQ(LueKontrolleri(luku.tila, luku.linkki, luku.ikkuna), LuvunTulos::Valmis);
  EXPECT_EQ(luku.siru.LinjaOperaatioita(), LuvunTyömäärä(GetParam()).linjaoperaatiot);
}

INSTANTIATE_TEST_SUITE_P(Mallit, Työmäärät,
                         ::testing::Values(Malli::PIC16F84A, Malli::PIC16F870, Malli::PIC16F874,
                                           Malli::PIC16F876),
                         [](const auto& info) { return testi::Piiri(info.param); });

TEST(Kesto, WaitsAndLineOperationsAddUp) {
  // A 16F84 write: the first second, then 1024 + 5 + 64 burns of 20 ms each.
  const Työmäärä kirjoitus = KirjoituksenTyömäärä(Malli::PIC16F84);
  // At 0 s a line operation only the waits remain: 1093 burns at 20.5 ms, half a millisecond over
  // the burn time, plus the first second give about 23.4 s.
  EXPECT_NEAR(Kesto(kirjoitus, 0), 1.0 + 1093 * 0.0205, 0.01);
  // Through a USB adapter (1 ms a line operation) a 16F877 write takes about
  // 25 minutes; its burns are 5 ms.
  const Työmäärä iso = KirjoituksenTyömäärä(Malli::PIC16F877);
  EXPECT_NEAR(Kesto(iso, 1e-3) / 60, 25, 2);
  // 8453 burns at 5.5 ms and the first second make about 47.5 s, so nearly all of the 25 minutes
  // above is line operations.
  EXPECT_NEAR(Kesto(iso, 0), 1.0 + (8192 + 5 + 256) * 0.0055, 0.01);
  // At 2 µs a line operation the 8192 program words alone take 8192 * 83 * 2 µs, about 1.36 s,
  // which leaves little room for extra operations per word.
  EXPECT_LT(Kesto(LuvunTyömäärä(Malli::PIC16F877), 2e-6), 2.0);
}

}  // namespace
}  // namespace sirutin
