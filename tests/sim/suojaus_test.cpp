// SPDX-License-Identifier: GPL-3.0-or-later
// Code protection: what a protected chip shows over the protocol, that writes
// into protected locations are lost, what its configuration word takes, when
// a newly written word starts to protect, and the device ID's revision.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "testinimet.h"
#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr uint16_t kVanha = 0x1234;  // what the program cells hold before the session
constexpr uint8_t kVanhaTavu = 0x5A;

struct SuojausTapaus {
  Malli malli;
  uint16_t konfig;
  int suojattu;  // a program word that reads 0; -1 none
  int vapaa;     // a program word that does not; -1 none
  bool data;     // the data EEPROM is protected
};

void PrintTo(const SuojausTapaus& t, std::ostream* os) {
  *os << MallinNimi(t.malli) << " konfig 0x" << std::hex << t.konfig;
}

class SuojausTesti : public ::testing::TestWithParam<SuojausTapaus> {};

// Reads of protected locations give 0 and writes to them are lost, while the
// cells keep their contents; the ID words, the device ID and the
// configuration word stay readable.
TEST_P(SuojausTesti, ProtectedLocationsReadZeroAndIgnoreWrites) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  for (const int a : {t.suojattu, t.vapaa})
    if (a >= 0) p.siru.AsetaOhjelmaSana(a, kVanha);
  p.siru.AsetaDataTavu(0, kVanhaTavu);
  p.siru.AsetaKonfigSana(0x2000, 0x0005);
  p.siru.AsetaKonfigSana(0x2007, t.konfig);
  ASSERT_TRUE(p.Käynnistä());

  EXPECT_EQ(p.LueData(), t.data ? 0 : kVanhaTavu);
  p.Kirjoita(komento::kLataaData, 0x77);
  EXPECT_EQ(p.LueData(), t.data ? 0 : 0x77);
  EXPECT_EQ(p.siru.DataTavu(0), t.data ? kVanhaTavu : 0x77);

  int pc = 0;
  for (const int a : {std::min(t.suojattu, t.vapaa), std::max(t.suojattu, t.vapaa)}) {
    if (a < 0) continue;
    const bool suojattu = a == t.suojattu;
    p.Seuraava(a - pc);
    pc = a;
    EXPECT_EQ(p.LueOhjelma(), suojattu ? 0 : kVanha) << a;
    p.Kirjoita(komento::kLataaOhjelma, 0x0ABC);
    EXPECT_EQ(p.LueOhjelma(), suojattu ? 0 : 0x0ABC) << a;
    EXPECT_EQ(p.siru.OhjelmaSana(a), suojattu ? kVanha : 0x0ABC) << a;
    EXPECT_EQ(p.siru.OhjelmaSuojattuNyt(a), suojattu) << a;
  }
  EXPECT_EQ(p.siru.DataSuojattuNyt(), t.data);

  p.Konfiguraatioon();
  EXPECT_EQ(p.LueOhjelma(), 0x0005);
  p.Seuraava(6);
  EXPECT_EQ(p.LueOhjelma(), MallinLaiteTunnus(t.malli));
  p.Seuraava();
  EXPECT_EQ(p.LueOhjelma(), t.konfig | MallinKonfigYkköset(t.malli));
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Mallit, SuojausTesti,
    ::testing::Values(SuojausTapaus{Malli::PIC16F84, 0x3FFF, -1, 0x3FF, false},
                      SuojausTapaus{Malli::PIC16F84, 0x000F, 0, -1, true},
                      SuojausTapaus{Malli::PIC16F84, 0x3FEF, 0x3FF, -1, true},  // mixed
                      SuojausTapaus{Malli::PIC16F84A, 0x3F31, 0, -1, true},     // mixed
                      SuojausTapaus{Malli::PIC16F84A, 0x000D, 0x200, -1, true},
                      SuojausTapaus{Malli::PIC16F870, 0x3F31, -1, 0x7FF, false},
                      SuojausTapaus{Malli::PIC16F870, 0x2F31, 0, -1, false},  // 10: all
                      SuojausTapaus{Malli::PIC16F872, 0x3F01, 0x7FF, -1, false},
                      SuojausTapaus{Malli::PIC16F873, 0x2F31, 0xF00, 0xEFF, false},
                      SuojausTapaus{Malli::PIC16F874, 0x3F11, 0x800, 0x7FF, false},
                      SuojausTapaus{Malli::PIC16F876, 0x0F31, 0, -1, false},
                      SuojausTapaus{Malli::PIC16F877, 0x3E31, -1, 0, true},  // CPD only
                      SuojausTapaus{Malli::PIC16F877, 0x3F21, 0x1F00, 0x1EFF, false},
                      SuojausTapaus{Malli::PIC16F877, 0x1E31, 0x1000, 0x0FFF, true}),
    [](const auto& info) {
      return testi::Testinimi({testi::Piiri(info.param.malli), testi::Heksa(info.param.konfig)});
    });

// Program memory past 0x200F and aliased addresses are protected like the
// cell they reach.
TEST(Suojaus, AliasedAddressesReachTheProtectedCell) {
  Testipenkki p(Malli::PIC16F873);
  p.siru.AsetaOhjelmaSana(0xF05, kVanha);
  p.siru.AsetaOhjelmaSana(0x010, kVanha);
  p.siru.AsetaKonfigSana(0x2007, 0x2F31);  // 10: 0x0F00-0x0FFF
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(0x1F05);  // cell 0xF05
  EXPECT_EQ(p.LueOhjelma(), 0);
  p.Konfiguraatioon();
  p.Seuraava(0x10);  // 0x2010: cell 0x010
  EXPECT_EQ(p.LueOhjelma(), kVanha);
  p.Seuraava(0xF05 - 0x10);  // 0x2F05: cell 0xF05
  EXPECT_EQ(p.LueOhjelma(), 0);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

struct TulkintaTapaus {
  Malli malli;
  uint16_t konfig;
  SuojausTulkinta tulkinta;
  int osoite;
  bool ohjelma;  // OhjelmaSuojattu(osoite)
  bool data;
  bool päällä;  // SuojausPäällä: some word or the data protected
};

class TulkintaTesti : public ::testing::TestWithParam<TulkintaTapaus> {};

using Pari = SuojausTulkinta::Pari;

// The readings that the documents leave open, one switch at a time.
TEST_P(TulkintaTesti, SwitchesChangeWhatIsProtected) {
  const auto& t = GetParam();
  EXPECT_EQ(OhjelmaSuojattu(t.malli, t.konfig, t.osoite, t.tulkinta), t.ohjelma);
  EXPECT_EQ(DataSuojattu(t.malli, t.konfig, t.tulkinta), t.data);
  EXPECT_EQ(SuojausPäällä(t.malli, t.konfig, t.tulkinta), t.päällä);
}

INSTANTIATE_TEST_SUITE_P(
    Tulkinnat, TulkintaTesti,
    ::testing::Values(
        TulkintaTapaus{Malli::PIC16F84, 0x000F, {}, 0, true, true, true},
        TulkintaTapaus{Malli::PIC16F84, 0x000F, {.data84Suojattu = false}, 0, true, false, true},
        TulkintaTapaus{Malli::PIC16F84A, 0x000F, {.data84Suojattu = false}, 0, true, true, true},
        TulkintaTapaus{Malli::PIC16F84, 0x3DFF, {}, 0x3FF, true, true, true},
        TulkintaTapaus{
            Malli::PIC16F84, 0x3DFF, {.sekabititSuojaavat = false}, 0, false, false, false},
        TulkintaTapaus{
            Malli::PIC16F84, 0x3DFF, {.sekabititSuojaavat = true}, 0x3FF, true, true, true},
        TulkintaTapaus{Malli::PIC16F84A, 0x3F71, {.sekabititSuojaavat = true}, 0, true, true, true},
        TulkintaTapaus{
            Malli::PIC16F84A, 0x000F, {.sekabititSuojaavat = false}, 0, true, true, true},
        TulkintaTapaus{Malli::PIC16F871, 0x1F31, {}, 0, true, false, true},
        TulkintaTapaus{
            Malli::PIC16F871, 0x1F31, {.pari870 = Pari::EiMitään}, 0x7FF, false, false, false},
        TulkintaTapaus{
            Malli::PIC16F871, 0x1F31, {.pari870 = Pari::Yläosa}, 0x3FF, false, false, true},
        TulkintaTapaus{
            Malli::PIC16F871, 0x1F31, {.pari870 = Pari::Yläosa}, 0x400, true, false, true},
        TulkintaTapaus{
            Malli::PIC16F872, 0x3F21, {.pari870 = Pari::Yläosa}, 0x6FF, false, false, true},
        TulkintaTapaus{
            Malli::PIC16F872, 0x3E21, {.pari870 = Pari::Yläosa}, 0x700, true, true, true},
        TulkintaTapaus{Malli::PIC16F870, 0x0F31, {.pari870 = Pari::EiMitään}, 0, true, false, true},
        // the switch is for the small chips only
        TulkintaTapaus{
            Malli::PIC16F873, 0x1F31, {.pari870 = Pari::KokoMuisti}, 0x7FF, false, false, true},
        // the pairs protect on their own: the wider range wins
        TulkintaTapaus{Malli::PIC16F877, 0x2F11, {}, 0x1000, true, false, true},
        TulkintaTapaus{Malli::PIC16F877, 0x1F21, {}, 0x0FFF, false, false, true}),
    [](const auto& info) {
      // The same chip and word under different readings: the case's number
      // tells them apart.
      return testi::Testinimi({testi::Piiri(info.param.malli), testi::Heksa(info.param.konfig),
                               testi::Heksa(info.param.osoite),
                               "tapaus" + std::to_string(info.index)});
    });

TEST(Suojaus, ChipFollowsTheChosenReading) {
  Testipenkki p(Malli::PIC16F84);
  p.siru.AsetaOhjelmaSana(0, kVanha);
  p.siru.AsetaDataTavu(0, kVanhaTavu);
  p.siru.AsetaKonfigSana(0x2007, 0x000F);
  p.siru.AsetaSuojausTulkinta({.data84Suojattu = false});
  ASSERT_TRUE(p.Käynnistä());
  EXPECT_EQ(p.LueData(), kVanhaTavu);
  EXPECT_EQ(p.LueOhjelma(), 0);

  p.siru.AsetaKonfigSana(0x2007, 0x3F71);  // mixed: protected by default
  p.siru.AsetaSuojausTulkinta({.data84Suojattu = false, .sekabititSuojaavat = false});
  EXPECT_EQ(p.LueOhjelma(), kVanha);
  p.siru.AsetaSuojausTulkinta({.sekabititSuojaavat = true});
  EXPECT_EQ(p.LueOhjelma(), 0);
  EXPECT_EQ(p.LueData(), 0);
}

struct KonfigKirjoitusTapaus {
  Malli malli;
  uint16_t alku;
  SimuloituSiru::SuojatunKonfig tapa;
  uint16_t kirjoitettu;
  uint16_t luettu;
};

class SuojatunKonfigTesti : public ::testing::TestWithParam<KonfigKirjoitusTapaus> {};

// A protected chip's configuration word: by default its bits only go from 1
// to 0, so protection cannot be written off; an unprotected one takes any word.
TEST_P(SuojatunKonfigTesti, WriteOverTheProtocol) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  p.siru.AsetaKonfigSana(0x2007, t.alku);
  p.siru.AsetaSuojatunKonfig(t.tapa);
  ASSERT_TRUE(p.Käynnistä());
  p.Konfiguraatioon();
  p.Seuraava(7);
  p.Kirjoita(komento::kLataaOhjelma, static_cast<int16_t>(t.kirjoitettu));
  EXPECT_EQ(p.LueOhjelma(), t.luettu);
  EXPECT_EQ(p.siru.KonfigSana(0x2007), t.luettu);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

using Tapa = SimuloituSiru::SuojatunKonfig;

INSTANTIATE_TEST_SUITE_P(
    Tavat, SuojatunKonfigTesti,
    ::testing::Values(
        KonfigKirjoitusTapaus{Malli::PIC16F84, 0x000F, Tapa::BititNolliksi, 0x3FFF, 0x000F},
        KonfigKirjoitusTapaus{Malli::PIC16F84, 0x3FEF, Tapa::BititNolliksi, 0x3FF2, 0x3FE2},
        KonfigKirjoitusTapaus{Malli::PIC16F877, 0x0F31, Tapa::BititNolliksi, 0x3B30, 0x0F30},
        KonfigKirjoitusTapaus{Malli::PIC16F84A, 0x3FF1, Tapa::BititNolliksi, 0x3FF6, 0x3FF6},
        KonfigKirjoitusTapaus{Malli::PIC16F877, 0x3E31, Tapa::BititNolliksi, 0x3F3F, 0x3E31},
        KonfigKirjoitusTapaus{Malli::PIC16F877, 0x3F31, Tapa::BititNolliksi, 0x3FFF, 0x3FFF},
        KonfigKirjoitusTapaus{Malli::PIC16F84, 0x000F, Tapa::Vapaa, 0x3FFF, 0x3FFF},
        KonfigKirjoitusTapaus{Malli::PIC16F873, 0x0F31, Tapa::Lukittu, 0x0000, 0x0F31},
        KonfigKirjoitusTapaus{Malli::PIC16F873, 0x3F31, Tapa::Lukittu, 0x0000, 0x0400}),
    [](const auto& info) {
      const char* tapa = info.param.tapa == Tapa::BititNolliksi ? "BititNolliksi"
                         : info.param.tapa == Tapa::Vapaa       ? "Vapaa"
                                                                : "Lukittu";
      return testi::Testinimi({testi::Piiri(info.param.malli), testi::Heksa(info.param.alku), tapa,
                               testi::Heksa(info.param.kirjoitettu)});
    });

// A write cut short erases an unprotected word; a protected chip never erases
// its configuration word, so the old word stays.
TEST(SuojatunKonfig, CutShortWriteKeepsTheOldWord) {
  for (const uint16_t alku : {uint16_t{0x3FF1}, uint16_t{0x000F}}) {
    Testipenkki p(Malli::PIC16F84);
    p.siru.AsetaKonfigSana(0x2007, alku);
    ASSERT_TRUE(p.Käynnistä());
    p.Konfiguraatioon();
    p.Seuraava(7);
    p.linkki.LähetäKomento(komento::kLataaOhjelma);
    p.linkki.LähetäSana(0x3FE0);
    p.linkki.LähetäKomento(komento::kAloitaOhjelmointi);
    p.Seuraava();  // no wait
    EXPECT_EQ(p.siru.KonfigSana(0x2007), alku == 0x3FF1 ? 0x3FFF : alku);
    EXPECT_THAT(p.siru.Rikkeet(), ElementsAre(HasSubstr("ohjelmointijakson aikana")));
  }
}

class SuojausAlkaaTesti : public ::testing::TestWithParam<bool> {};

// Program words, then the configuration word with protection on, then data
// bytes with their verification. By default the new word acts at once and
// the data is blocked; with AsetaSuojausHeti(false) the chip acts on the word
// it read on entering programming mode, so the data still goes in and the
// protection holds from the next session.
TEST_P(SuojausAlkaaTesti, NewWordProtectsFromTheNextEntry) {
  const bool heti = GetParam();
  Testipenkki p(Malli::PIC16F877);
  p.siru.AsetaSuojausHeti(heti);
  ASSERT_TRUE(p.Käynnistä());
  p.Kirjoita(komento::kLataaOhjelma, 0x0101);
  p.Konfiguraatioon();
  p.Seuraava(7);
  p.Kirjoita(komento::kLataaOhjelma, 0x0E31);  // everything protected
  p.Kirjoita(komento::kLataaData, 0x42);
  EXPECT_EQ(p.LueData(), heti ? 0 : 0x42);
  EXPECT_EQ(p.siru.DataTavu(7), heti ? 0xFF : 0x42);
  EXPECT_EQ(p.siru.KonfigSana(0x2007), 0x0E31);

  ASSERT_TRUE(p.Käynnistä());
  EXPECT_EQ(p.siru.VoimassaOlevaKonfig(), 0x0E31);
  EXPECT_EQ(p.LueOhjelma(), 0);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x0101);
  EXPECT_EQ(p.LueData(), 0);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Hetkellä, SuojausAlkaaTesti, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Heti" : "SeuraavastaResetista");
});

struct RevisioTapaus {
  Malli malli;
  int revisio;
  uint16_t luettu;
};

class RevisioTesti : public ::testing::TestWithParam<RevisioTapaus> {};

TEST_P(RevisioTesti, DeviceIdCarriesTheRevision) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  p.siru.AsetaRevisio(t.revisio);
  ASSERT_TRUE(p.Käynnistä());
  p.Konfiguraatioon();
  p.Seuraava(6);
  EXPECT_EQ(p.LueOhjelma(), t.luettu);
  EXPECT_EQ(p.siru.KonfigSana(0x2006), t.luettu);
  EXPECT_EQ(LaiteTunnusRevisiolla(t.malli, t.revisio), t.luettu);
}

INSTANTIATE_TEST_SUITE_P(Mallit, RevisioTesti,
                         ::testing::Values(RevisioTapaus{Malli::PIC16F84, 5, 0x3FFF},
                                           RevisioTapaus{Malli::PIC16F84A, 2, 0x0562},
                                           RevisioTapaus{Malli::PIC16F870, 0x25, 0x0D05},
                                           RevisioTapaus{Malli::PIC16F873, 0, 0x0960},
                                           RevisioTapaus{Malli::PIC16F877, 0x1F, 0x09BF}),
                         [](const auto& info) { return testi::Piiri(info.param.malli); });

}  // namespace
}  // namespace sirutin
