// SPDX-License-Identifier: GPL-3.0-or-later
// The write against the simulated chip: what lands where, verification,
// correction, abort, port failures and the final message.
#include "device/ohjelmoi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "device/sirun_luku.h"
#include "laite_testi.h"
#include "testinimet.h"

namespace sirutin {
namespace {

using testi::LaiteTesti;
using testi::Polku;

const auto kPolut = ::testing::Values(Polku::Sarja, Polku::Ftdi);

constexpr const char* kValmis = "Mikrokontrollerin ohjelmointi suoritettu";
// The second after the first reset lets the window events run every 50 ms.
constexpr int kAlkuodotuksenTapahtumat = 1000 / Linkki::kPollausväli;

// Every test runs on both paths: the chip as the serial port, and behind the
// FTDI backend on the simulated adapter.
class KirjoitusTesti : public ::testing::TestWithParam<Polku>, public LaiteTesti {
 protected:
  KirjoitusTesti() : LaiteTesti(Malli::PIC16F877, GetParam()) {}
  void TearDown() override { EXPECT_TRUE(siru.Rikkeet().empty()) << siru.Rikkeet().front(); }

  // A few set program words around `osoite` and nothing else.
  void PieniKuva(int loppu) {
    for (int i = 0; i <= loppu; ++i)
      tila.OhjelmaMuisti[i] = {static_cast<int16_t>(0x100 + i), true};
    tila.OhjelmaLoppu = static_cast<int16_t>(loppu);
  }
};

struct MalliTapaus {
  Malli malli;
  int16_t konfig;
};

class TäysiKirjoitus : public ::testing::TestWithParam<std::tuple<MalliTapaus, Polku>> {};

TEST_P(TäysiKirjoitus, EveryLocationLandsInTheChip) {
  const MalliTapaus tapaus = std::get<0>(GetParam());
  LaiteTesti t(tapaus.malli, std::get<1>(GetParam()));
  const int ryhmä = MallinRyhmä(tapaus.malli);
  t.TäytäKuva(ryhmä, tapaus.konfig);
  EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna), KirjoituksenTulos::Valmis);

  for (int i = 0; i <= t.tila.OhjelmaLoppu; ++i) {
    ASSERT_EQ(t.siru.OhjelmaSana(i), t.tila.OhjelmaMuisti[i].Arvo) << i;
  }
  for (int j = 0; j < 4; ++j) EXPECT_EQ(t.siru.KonfigSana(0x2000 + j), j + 1);
  EXPECT_EQ(t.siru.KonfigSana(0x2007), tapaus.konfig);
  for (int h = 0; h <= t.tila.DataLoppu; ++h) {
    ASSERT_EQ(t.siru.DataTavu(h), t.tila.DataMuisti[h].Arvo) << h;
  }
  EXPECT_TRUE(t.siru.Rikkeet().empty()) << t.siru.Rikkeet().front();
  EXPECT_EQ(t.ikkuna.valmiit, std::vector<std::string>{kValmis});
  EXPECT_TRUE(t.ikkuna.virheet.empty());
  EXPECT_TRUE(t.tila.DataTila);
  EXPECT_EQ(t.tila.PalkkiLaskuri, t.tila.OhjelmaLoppu + t.tila.DataLoppu + 2051);
  EXPECT_EQ(t.ikkuna.prosentit.back(), "100%");
  EXPECT_EQ(t.Komentoja(1), 0);  // never an erase or other foreign command
}

INSTANTIATE_TEST_SUITE_P(
    Ryhmät, TäysiKirjoitus,
    ::testing::Combine(::testing::Values(MalliTapaus{Malli::PIC16F84A, 0x3FF1},
                                         MalliTapaus{Malli::PIC16F872, 0x3F72},
                                         MalliTapaus{Malli::PIC16F874, 0x3F3A},
                                         MalliTapaus{Malli::PIC16F877, 0x3F31}),
                       kPolut),
    [](const auto& info) {
      return testi::Testinimi({testi::Piiri(std::get<0>(info.param).malli),
                               std::get<1>(info.param) == Polku::Sarja ? "Sarja" : "Ftdi"});
    });

TEST_P(KirjoitusTesti, FailedWordWithoutCorrectionNamesTheAddressAndStops) {
  PieniKuva(40);
  tila.OhjelmaMuisti[31].Arvo = 0x0102;
  siru.JumitaBitit(31, 0x0002, 0x0000);  // bit 1 stuck low
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Epäonnistui);
  EXPECT_EQ(ikkuna.ilmoitukset,
            (std::vector<Virhe>{{.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 31}}));
  EXPECT_TRUE(ikkuna.valmiit.empty());
  EXPECT_FALSE(tila.DataTila);
  // Nothing after the failure was written, but for the word a streaming
  // port had already sent on its way.
  EXPECT_EQ(siru.OhjelmaSana(32), GetParam() == Polku::Ftdi ? tila.OhjelmaMuisti[32].Arvo : 0x3FFF);
  EXPECT_EQ(siru.OhjelmaSana(32 + Linkki::kEnnakko), 0x3FFF);
}

TEST_P(KirjoitusTesti, CorrectionRewritesFromAddressZeroAndCountsEachFailure) {
  PieniKuva(20);
  ikkuna.korjaus = 1;
  siru.EpäonnistuKertaa(0, 1);  // the reset vector itself
  siru.EpäonnistuKertaa(12, 1);
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Valmis);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(siru.OhjelmaSana(i), 0x100 + i) << i;
  EXPECT_EQ(ikkuna.valmiit,
            std::vector<std::string>{std::string(kValmis) + "\r\n2 virhettä korjattu"});
  EXPECT_TRUE(ikkuna.korjauksetNäkyvissä);
  EXPECT_EQ(ikkuna.korjaukset, "2");
  // The totals after a correction are those of a write without one.
  EXPECT_EQ(tila.PalkkiLaskuri, 20 + 9);
  EXPECT_EQ(ikkuna.prosentit.back(), "100%");
}

// Correction is bounded: a word is rewritten at most three times, and at
// most ten correction passes are made, so a worn or stuck cell ends the write
// with its address instead of wearing the chip without end.
struct KorjausRaja {
  const char* nimi;
  std::function<void(SimuloituSiru&)> vika;
  std::optional<Virhe> virhe;  // none: the write succeeds
  int korjauksia;              // failed read-backs counted
  int ohjelmointeja;           // programming cycles in all
};

// Words 0-20 written with correction on onto a chip with the faults of
// `vika`, and the write's end checked: the failure `virhe` with nothing
// after the program pass, or success with `korjauksia` corrections told.
void KirjoitaKorjatenJaTarkista(LaiteTesti& l, const std::function<void(SimuloituSiru&)>& vika,
                                const std::optional<Virhe>& virhe, int korjauksia) {
  for (int i = 0; i <= 20; ++i) l.tila.OhjelmaMuisti[i] = {static_cast<int16_t>(0x100 + i), true};
  l.tila.OhjelmaLoppu = 20;
  l.ikkuna.korjaus = 1;
  vika(l.siru);
  const KirjoituksenTulos tulos = Ohjelmoi(l.tila, l.linkki, l.ikkuna);
  if (virhe) {
    EXPECT_EQ(tulos, KirjoituksenTulos::Epäonnistui);
    EXPECT_EQ(l.ikkuna.ilmoitukset, std::vector<Virhe>{*virhe});
    EXPECT_TRUE(l.ikkuna.valmiit.empty());
    EXPECT_EQ(l.siru.KonfigSana(0x2007), 0x3FFF);  // nothing after the program pass
  } else {
    EXPECT_EQ(tulos, KirjoituksenTulos::Valmis);
    EXPECT_EQ(l.ikkuna.valmiit,
              std::vector<std::string>{std::string(kValmis) + "\r\n" + std::to_string(korjauksia) +
                                       " virhettä korjattu"});
  }
}

class KorjausRajaTesti : public ::testing::TestWithParam<std::tuple<KorjausRaja, Polku>> {};

TEST_P(KorjausRajaTesti, EndsAtTheBoundAndNamesTheWord) {
  const auto& [t, polku] = GetParam();
  LaiteTesti l(Malli::PIC16F877, polku);
  KirjoitaKorjatenJaTarkista(l, t.vika, t.virhe, t.korjauksia);
  // A streaming port has written the word sent ahead of each failed
  // read-back too.
  EXPECT_EQ(l.Komentoja(komento::kAloitaOhjelmointi),
            t.ohjelmointeja + (polku == Polku::Ftdi ? t.korjauksia * Linkki::kEnnakko : 0));
  EXPECT_TRUE(l.siru.Rikkeet().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rajat, KorjausRajaTesti,
    ::testing::Combine(
        ::testing::Values(
            // Words 0-5 four times over, then the stop.
            KorjausRaja{"StuckWord", [](SimuloituSiru& s) { s.JumitaBitit(5, 0x0001, 0x0000); },
                        Virhe{.koodi = Virhekoodi::SanaEiKorjaannu, .osoite = 5, .raja = 3}, 4,
                        6 * 4},
            KorjausRaja{"StuckResetVector",
                        [](SimuloituSiru& s) { s.JumitaBitit(0, 0x0100, 0x0000); },
                        Virhe{.koodi = Virhekoodi::SanaEiKorjaannu, .osoite = 0, .raja = 3}, 4, 4},
            // The third rewrite takes: the write ends well.
            KorjausRaja{"WordMendedByTheLastRewrite",
                        [](SimuloituSiru& s) { s.EpäonnistuKertaa(5, 3); }, std::nullopt, 3,
                        6 * 3 + 21 + 4 + 1},
            // Ten words failing once each: ten passes, the bound itself. The
            // words are two apart, so that each failure takes a pass of its
            // own on both paths: on the FTDI path the failure of a word sent
            // ahead of a failed read-back is found in the same pass.
            KorjausRaja{"TenPasses",
                        [](SimuloituSiru& s) {
                          for (int a = 0; a < 20; a += 2) s.EpäonnistuKertaa(a, 1);
                        },
                        std::nullopt, 10, 100 + 21 + 4 + 1},
            // An eleventh pass is not begun.
            KorjausRaja{"ElevenPasses",
                        [](SimuloituSiru& s) {
                          for (int a = 0; a < 18; a += 2) s.EpäonnistuKertaa(a, 1);
                          s.EpäonnistuKertaa(18, 2);
                        },
                        Virhe{.koodi = Virhekoodi::KorjauksetLoppuivat, .osoite = 18, .raja = 10},
                        11, 81 + 19 + 19}),
        kPolut),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).nimi) +
             testi::PolunNimi({std::get<1>(info.param), info.index});
    });

// The same failing cells give the same count of corrections on both paths,
// also where they lie next to each other. On the FTDI path the word after a
// wrong one has been written, sent ahead of the wrong one's read-back; its
// read-back is counted there, where the serial path finds its failure in the
// next pass, and so is it toward the word's bound.
struct SamatSolut {
  const char* nimi;
  std::function<void(SimuloituSiru&)> vika;
  std::optional<Virhe> virhe;  // none: the write succeeds
  int korjauksia;              // the count at the end, or at the last pass begun
};

void PrintTo(const SamatSolut& t, std::ostream* virta) {
  *virta << t.nimi;
}

class KorjaustenMäärä : public ::testing::TestWithParam<SamatSolut> {};

TEST_P(KorjaustenMäärä, SamaMolemmillaPoluilla) {
  const SamatSolut& t = GetParam();
  for (Polku polku : {Polku::Sarja, Polku::Ftdi}) {
    SCOPED_TRACE(polku == Polku::Sarja ? "Sarja" : "Ftdi");
    LaiteTesti l(Malli::PIC16F877, polku);
    KirjoitaKorjatenJaTarkista(l, t.vika, t.virhe, t.korjauksia);
    EXPECT_EQ(l.ikkuna.korjaukset, std::to_string(t.korjauksia));
    if (!t.virhe) {
      for (int i = 0; i <= 20; ++i) EXPECT_EQ(l.siru.OhjelmaSana(i), 0x100 + i) << i;
    }
    EXPECT_TRUE(l.siru.Rikkeet().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Naapurit, KorjaustenMäärä,
    ::testing::Values(SamatSolut{"ThreeNeighboursOnceEach",
                                 [](SimuloituSiru& s) {
                                   for (int a : {7, 8, 9}) s.EpäonnistuKertaa(a, 1);
                                 },
                                 std::nullopt, 3},
                      SamatSolut{"NeighbourTwice",
                                 [](SimuloituSiru& s) {
                                   s.EpäonnistuKertaa(7, 1);
                                   s.EpäonnistuKertaa(8, 2);
                                 },
                                 std::nullopt, 3},
                      // Word 8 fails four times, the first two as the word sent ahead of
                      // word 7's failed read-back on the FTDI path: the same bound ends
                      // both, naming word 8.
                      SamatSolut{
                          "NeighbourPastItsBound",
                          [](SimuloituSiru& s) {
                            s.EpäonnistuKertaa(7, 2);
                            s.EpäonnistuKertaa(8, 4);
                          },
                          Virhe{.koodi = Virhekoodi::SanaEiKorjaannu, .osoite = 8, .raja = 3}, 5}),
    [](const auto& info) { return std::string(info.param.nimi); });

TEST_P(KirjoitusTesti, WordWithBitsAboveFourteenNeverVerifies) {
  PieniKuva(3);
  tila.OhjelmaMuisti[2].Arvo = static_cast<int16_t>(0x4102);
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Epäonnistui);
  EXPECT_EQ(ikkuna.ilmoitukset,
            (std::vector<Virhe>{{.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 2}}));
  EXPECT_EQ(siru.OhjelmaSana(2), 0x0102);  // bit 14 never reached the chip
}

TEST_P(KirjoitusTesti, UnsetWordsAreSkippedButStillCountedAndIncremented) {
  tila.OhjelmaLoppu = 9;
  tila.OhjelmaMuisti[4] = {0x1234, true};
  siru.AsetaOhjelmaSana(3, 0x0AAA);
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Valmis);
  EXPECT_EQ(siru.OhjelmaSana(3), 0x0AAA);  // kept its contents
  EXPECT_EQ(siru.OhjelmaSana(4), 0x1234);
  EXPECT_EQ(Komentoja(8), 1 + 4 + 1);  // one program word, four ID words, the configuration word
  // Without data: no data command, not even the increments up to 0x2800.
  EXPECT_EQ(Komentoja(6), 10 + 4 + 3);
  EXPECT_EQ(Komentoja(3), 0);
  EXPECT_TRUE(tila.DataTila);
  EXPECT_EQ(tila.PalkkiLaskuri, 9 + 9);
}

TEST_P(KirjoitusTesti, IdWordsAndLoadConfigurationDefaults) {
  PieniKuva(0);
  tila.KonfigMuisti[1] = {0x0005, true};
  tila.KonfigMuisti[5] = {0x1111, true};  // 0x2004-0x2006 are never sent
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Valmis);
  EXPECT_EQ(siru.KonfigSana(0x2000), 0x3F8F);
  EXPECT_EQ(siru.KonfigSana(0x2001), 0x0005);
  EXPECT_EQ(siru.KonfigSana(0x2003), 0x3F8F);
  const auto& komennot = siru.Komennot();
  const auto lataus =
      std::find_if(komennot.begin(), komennot.end(), [](const auto& k) { return k.koodi == 0; });
  ASSERT_NE(lataus, komennot.end());
  EXPECT_EQ(lataus->data, std::optional<uint16_t>(0x3FFF));
  EXPECT_EQ(
      std::count_if(komennot.begin(), komennot.end(), [](const auto& k) { return k.koodi == 0; }),
      1);
}

struct KonfigTapaus {
  int pic, osk, watchdog;
  std::optional<int16_t> tiedostosta;
  uint16_t odotettu;
};

class KonfiguraatioSana : public ::testing::TestWithParam<std::tuple<KonfigTapaus, Polku>> {};

TEST_P(KonfiguraatioSana, ComesFromTheOptionsUnlessTheFileGivesIt) {
  const KonfigTapaus k = std::get<0>(GetParam());
  LaiteTesti t(Malli::PIC16F877, std::get<1>(GetParam()));
  t.ikkuna.pic = k.pic;
  t.ikkuna.osk = k.osk;
  t.ikkuna.watchdog = k.watchdog;
  if (k.tiedostosta) t.tila.KonfigMuisti[7] = {*k.tiedostosta, true};
  EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna), KirjoituksenTulos::Valmis);
  EXPECT_EQ(t.siru.KonfigSana(0x2007), k.odotettu);
}

INSTANTIATE_TEST_SUITE_P(
    Taulukko, KonfiguraatioSana,
    ::testing::Combine(::testing::Values(KonfigTapaus{0, 2, 1, {}, 0x3FF6},
                                         KonfigTapaus{2, 1, 0, {}, 0x3F31},
                                         KonfigTapaus{0, 0, 0, {}, 0x3FF0},
                                         KonfigTapaus{3, 3, 1, {}, 0x3F37},
                                         KonfigTapaus{1, 1, 1, {}, 0x3F35},
                                         KonfigTapaus{0, 2, 1, int16_t{0x3F72}, 0x3F72},
                                         KonfigTapaus{2, 1, 0, int16_t{0x3FFB}, 0x3FFB}),
                       kPolut),
    [](const auto& info) {
      const KonfigTapaus& t = std::get<0>(info.param);
      return testi::Testinimi({"pic" + testi::Luku(t.pic), "osk" + testi::Luku(t.osk),
                               t.watchdog ? "watchdog" : "",
                               t.tiedostosta ? "tiedosto" + testi::Heksa(*t.tiedostosta) : "",
                               std::get<1>(info.param) == Polku::Sarja ? "Sarja" : "Ftdi"});
    });

TEST_P(KirjoitusTesti, ConfigurationWordThatDoesNotVerifyEndsTheWrite) {
  PieniKuva(2);
  tila.KonfigMuisti[7] = {0x3B31, true};  // bit 10 is unimplemented on the 16F87x and reads 1
  ikkuna.korjaus = 1;                     // no correction for the configuration word
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Epäonnistui);
  EXPECT_EQ(ikkuna.ilmoitukset,
            (std::vector<Virhe>{{.koodi = Virhekoodi::KonfigEiVarmistunut, .osoite = 0x2007}}));
  EXPECT_FALSE(tila.DataTila);
}

TEST_P(KirjoitusTesti, DataBeyondTheSelectedControllersEepromIsNotWritten) {
  ikkuna.pic = 0;  // 16F84: 64 bytes
  for (int h = 60; h < 70; ++h) tila.DataMuisti[h] = {static_cast<int16_t>(h), true};
  tila.DataMaara = 10;
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Valmis);
  for (int h = 60; h < 64; ++h) EXPECT_EQ(siru.DataTavu(h), h);
  for (int h = 64; h < 70; ++h) EXPECT_EQ(siru.DataTavu(h), 0xFF);
}

TEST_P(KirjoitusTesti, DataFailureNamesTheLocation) {
  tila.DataMuisti[0x21] = {0x55, true};
  tila.DataMaara = 1;
  ikkuna.pic = 3;
  siru.VikaannuDatatavu(0x21);
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Epäonnistui);
  EXPECT_EQ(ikkuna.ilmoitukset,
            (std::vector<Virhe>{{.koodi = Virhekoodi::DataEiVarmistunut, .osoite = 0x21}}));
  EXPECT_TRUE(tila.DataTila);
}

TEST_P(KirjoitusTesti, DataVerifiesTheByteWhateverTheImageHoldsAbove) {
  // An image read from a chip whose undefined high bits came back set.
  tila.DataMuisti[3] = {0x3F42, true};
  tila.DataMaara = 1;
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Valmis);
  EXPECT_EQ(siru.DataTavu(3), 0x42);
}

TEST_P(KirjoitusTesti, AbortInTheProgramPassStopsAfterTheCurrentWord) {
  PieniKuva(100);
  ikkuna.tapahtumassa = [&](int n) {
    if (n == kAlkuodotuksenTapahtumat + 20) tila.Keskeytys = true;
  };
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Keskeytetty);
  EXPECT_TRUE(ikkuna.virheet.empty());
  EXPECT_TRUE(ikkuna.valmiit.empty());
  EXPECT_EQ(ikkuna.edistymisenSulkemisia, 1);
  EXPECT_TRUE(tila.Keskeytys);
  EXPECT_FALSE(tila.DataTila);
  EXPECT_NE(siru.OhjelmaSana(5), 0x3FFF);
  EXPECT_EQ(siru.OhjelmaSana(50), 0x3FFF);
}

TEST_P(KirjoitusTesti, AbortInTheFirstWaitWritesNothing) {
  PieniKuva(3);
  ikkuna.tapahtumassa = [&](int n) {
    if (n == 1 + kAlkuodotuksenTapahtumat / 2) tila.Keskeytys = true;
  };
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Keskeytetty);
  EXPECT_EQ(ikkuna.tapahtumia, 1 + kAlkuodotuksenTapahtumat / 2);  // no later look was needed
  EXPECT_EQ(Komentoja(komento::kAloitaOhjelmointi), 0);
  EXPECT_EQ(ikkuna.edistymisenSulkemisia, 1);
}

// Where an abort after the program pass stops the write: at the next written
// location, and always before the configuration word once asked before it.
struct MyöhäinenKeskeytys {
  const char* nimi;
  int tapahtuma;  // counted from the end of the program pass
  bool konfiguraatio;
};

class MyöhäinenKeskeytysTesti
    : public ::testing::TestWithParam<std::tuple<MyöhäinenKeskeytys, Polku>> {};

TEST_P(MyöhäinenKeskeytysTesti, StopsAtTheNextWrittenLocation) {
  const auto& [t, polku] = GetParam();
  LaiteTesti l(Malli::PIC16F877, polku);
  for (int i = 0; i <= 3; ++i) l.tila.OhjelmaMuisti[i] = {static_cast<int16_t>(0x100 + i), true};
  l.tila.OhjelmaLoppu = 3;
  l.tila.KonfigMuisti[osoite::kKonfigSana] = {0x3F3A, true};
  l.tila.DataMuisti[0] = {0x42, true};
  l.tila.DataMaara = 1;
  // Events run once at the start, in the first wait and twice per verified
  // word: the program pass ends at this one.
  const int ohjelmanJälkeen = 1 + kAlkuodotuksenTapahtumat + 4 * 2;
  l.ikkuna.tapahtumassa = [&](int n) {
    if (n == ohjelmanJälkeen + t.tapahtuma) l.tila.Keskeytys = true;
  };
  EXPECT_EQ(Ohjelmoi(l.tila, l.linkki, l.ikkuna), KirjoituksenTulos::Keskeytetty);
  EXPECT_TRUE(l.ikkuna.valmiit.empty());
  EXPECT_EQ(l.siru.KonfigSana(0x2007), t.konfiguraatio ? 0x3F3A : 0x3FFF);
  EXPECT_EQ(l.siru.DataTavu(0), 0xFF);  // the byte whose poll came after it is never written
  EXPECT_TRUE(l.siru.Rikkeet().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kohdat, MyöhäinenKeskeytysTesti,
    ::testing::Combine(::testing::Values(MyöhäinenKeskeytys{"LoadConfiguration", 1, false},
                                         MyöhäinenKeskeytys{"LastIdWord", 5, false},
                                         MyöhäinenKeskeytys{"BeforeTheConfigurationWord", 6, false},
                                         MyöhäinenKeskeytys{"ConfigurationReadBack", 8, true}),
                       kPolut),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).nimi) +
             testi::PolunNimi({std::get<1>(info.param), info.index});
    });

TEST_P(KirjoitusTesti, UntickingVerifyStopsTheReadBacksFromTheNextWord) {
  PieniKuva(9);
  ikkuna.tapahtumassa = [&](int n) {
    // after the third word's read-back
    if (n == 1 + kAlkuodotuksenTapahtumat + 2 * 3) ikkuna.varmista = 0;
  };
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Valmis);
  EXPECT_EQ(Komentoja(4), 3);  // no configuration read-back either
}

TEST_P(KirjoitusTesti, NoChipFailsAtTheFirstWord) {
  for (auto yhteys :
       {SimuloituSiru::Yhteys::EiSiruaCTSAlhaalla, SimuloituSiru::Yhteys::EiSiruaCTSYlhäällä}) {
    LaiteTesti t(Malli::PIC16F877, GetParam());
    t.siru.AsetaYhteys(yhteys);
    t.tila.OhjelmaMuisti[0] = {0x2805, true};
    EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna), KirjoituksenTulos::Epäonnistui);
    EXPECT_EQ(t.ikkuna.ilmoitukset,
              (std::vector<Virhe>{{.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 0}}));
  }
}

TEST_P(KirjoitusTesti, PortFailingMidWriteEndsItWithinOneWord) {
  PieniKuva(200);
  IrrotaKirjoituksessa(100 * (18 + 48 + 18 + 18 + 47 + 18));
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Epäonnistui);
  ASSERT_EQ(ikkuna.ilmoitukset.size(), 1u);
  EXPECT_EQ(ikkuna.ilmoitukset[0].koodi, Virhekoodi::PorttiKatkesi);
  EXPECT_EQ(ikkuna.ilmoitukset[0].toiminto, "Ohjelmointi");
  EXPECT_EQ(ikkuna.virheet.size(), 1u);
  EXPECT_FALSE(siru.PortOpen());  // the next operation opens it afresh
  // On either path the chip saw its lines drop.
  EXPECT_EQ(siru.Nauhoitus().back().laji, SimuloituSiru::Operaatio::Laji::Sulje);
  EXPECT_LE(tila.PalkkiLaskuri, 101);
}

TEST_P(KirjoitusTesti, ResetFailingAtTheStartChangesNothing) {
  tila.PorttiNumero = 0;
  tila.DataTila = true;
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Epäonnistui);
  EXPECT_EQ(ikkuna.virheet,
            std::vector<std::string>{"Sarjaportti ei ole käytettävissä, valitse toinen portti."});
  EXPECT_TRUE(tila.DataTila);
  EXPECT_TRUE(ikkuna.painikkeet.empty());
}

TEST_P(KirjoitusTesti, WriteOfAnImageForALargerControllerRunsToItsEnd) {
  ikkuna.pic = 0;  // 16F84 selected, the image goes to 0x7FF
  PieniKuva(0x7FF);
  EXPECT_EQ(Ohjelmoi(tila, linkki, ikkuna), KirjoituksenTulos::Valmis);
  EXPECT_EQ(tila.OhjelmaLoppu, 0x7FF);
  EXPECT_EQ(tila.DataLoppu, 63);
  EXPECT_EQ(siru.OhjelmaSana(0x7FF), 0x100 + 0x7FF);
}

INSTANTIATE_TEST_SUITE_P(Polut, KirjoitusTesti, kPolut, testi::PolunNimi);

struct DatasuojaTapaus {
  Malli malli;
  int16_t konfig;  // protects the data EEPROM
};

// chip, path, whether the chip's new configuration word protects at once
class DataSuojaavaSana : public ::testing::TestWithParam<std::tuple<DatasuojaTapaus, Polku, bool>> {
};

// A word that protects the data EEPROM blocks its writes once it is in: the
// EEPROM is written before it, so the file goes in exactly and the chip ends
// protected, whenever the chip starts to act on the new word.
TEST_P(DataSuojaavaSana, EepromGoesInBeforeTheWord) {
  const auto& [tapaus, polku, heti] = GetParam();
  LaiteTesti t(tapaus.malli, polku);
  t.siru.AsetaSuojausHeti(heti);
  for (int i = 0; i < 4; ++i) t.tila.OhjelmaMuisti[i] = {static_cast<int16_t>(0x2800 + i), true};
  t.tila.OhjelmaLoppu = 3;
  t.tila.KonfigMuisti[1] = {0x0005, true};
  t.tila.KonfigMuisti[osoite::kKonfigSana] = {tapaus.konfig, true};
  const int dataLoppu = kRajat[MallinRyhmä(tapaus.malli)].DataLoppu;
  for (int h : {0, 1, dataLoppu})
    t.tila.DataMuisti[h] = {static_cast<int16_t>((0xA0 + h) & 0xFF), true};
  t.tila.DataMaara = 3;

  EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna, tapaus.malli), KirjoituksenTulos::Valmis)
      << (t.ikkuna.virheet.empty() ? "" : t.ikkuna.virheet.front());
  EXPECT_EQ(t.ikkuna.valmiit, std::vector<std::string>{kValmis});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.siru.OhjelmaSana(i), 0x2800 + i);
  EXPECT_EQ(t.siru.KonfigSana(0x2001), 0x0005);
  EXPECT_EQ(t.siru.KonfigSana(0x2007) | MallinKonfigYkköset(tapaus.malli),
            static_cast<uint16_t>(tapaus.konfig) | MallinKonfigYkköset(tapaus.malli));
  for (int h = 0; h < t.siru.DataKoko(); ++h) {
    const int odotettu = h == 0 || h == 1 || h == dataLoppu ? (0xA0 + h) & 0xFF : 0xFF;
    ASSERT_EQ(t.siru.DataTavu(h), odotettu) << h;
  }
  // Protected now, or from the next entry.
  ASSERT_TRUE(AloitaOhjelmointitila(t.linkki));
  EXPECT_TRUE(t.siru.DataSuojattuNyt());
  EXPECT_TRUE(t.siru.Rikkeet().empty()) << t.siru.Rikkeet().front();
  EXPECT_EQ(t.tila.PalkkiLaskuri, t.tila.OhjelmaLoppu + t.tila.DataLoppu + 2051);
}

INSTANTIATE_TEST_SUITE_P(
    Piirit, DataSuojaavaSana,
    ::testing::Combine(::testing::Values(DatasuojaTapaus{Malli::PIC16F84, 0x000D},
                                         DatasuojaTapaus{Malli::PIC16F84A, 0x000D},
                                         DatasuojaTapaus{Malli::PIC16F877, 0x3EF1},
                                         DatasuojaTapaus{Malli::PIC16F873, 0x0E31}),
                       kPolut, ::testing::Bool()),
    [](const auto& info) {
      return testi::Testinimi({testi::Piiri(std::get<0>(info.param).malli),
                               std::get<1>(info.param) == Polku::Sarja ? "Sarja" : "Ftdi",
                               std::get<2>(info.param) ? "Heti" : "SeuraavastaResetista"});
    });

// The 16F84/87x write burns each word for its row's burn delay, whatever
// option is selected, or for the one the link was given for a chip that
// named itself (Linkki::AsetaPolttoviive). On the serial path a wait of n ms
// lasts n + 1 ticks of the test clock.
struct Poltto {
  uint32_t tikit;
  int polttoja;
};

Poltto KirjoitaJaMittaa(Malli malli, int optio, uint16_t asetettu) {
  LaiteTesti t(malli);
  t.ikkuna.pic = optio;
  for (int i = 0; i < 8; ++i) t.tila.OhjelmaMuisti[i] = {static_cast<int16_t>(0x100 + i), true};
  t.tila.OhjelmaLoppu = 7;
  t.linkki.AsetaPolttoviive(asetettu);
  const uint32_t alku = t.kello.GetTickCount();
  EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna, malli), KirjoituksenTulos::Valmis);
  return {t.kello.GetTickCount() - alku, t.Komentoja(komento::kAloitaOhjelmointi)};
}

TEST(SanoittainPoltto, RowsDelayWhateverTheOptionOrTheOneTheLinkWasGiven) {
  const Poltto rivin877 = KirjoitaJaMittaa(Malli::PIC16F877, 3, 0);
  const Poltto annettu = KirjoitaJaMittaa(Malli::PIC16F877, 3, 20);
  ASSERT_EQ(rivin877.polttoja, 8 + 4 + 1);  // the words, the ID words, the configuration word
  ASSERT_EQ(annettu.polttoja, rivin877.polttoja);
  EXPECT_EQ(annettu.tikit - rivin877.tikit, static_cast<uint32_t>(rivin877.polttoja) * (20 - 5));
  // A 16F84A under the 16F876/7 option waits its own 20 ms, as if given.
  EXPECT_EQ(KirjoitaJaMittaa(Malli::PIC16F84A, 3, 0).tikit,
            KirjoitaJaMittaa(Malli::PIC16F84A, 3, 20).tikit);
  EXPECT_EQ(KirjoitaJaMittaa(Malli::PIC16F84A, 3, 0).tikit, annettu.tikit);
}

}  // namespace
}  // namespace sirutin
