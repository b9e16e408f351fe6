// SPDX-License-Identifier: GPL-3.0-or-later
// The newer chip families written, read back and erased from their
// gputils-built test programs on the simulated chip, on both paths: a chip
// that held something else (code protection on) ends equal to the file
// through the row's verify masks, with no step the family forbids, and the
// factory calibration of a 629/675 survives the write and the erase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "device/kirjoitus_perhe.h"
#include "device/ohjelmoi.h"
#include "device/sirun_luku.h"
#include "hex/lataa.h"
#include "laite_testi.h"

namespace sirutin {
namespace {

using testi::LaiteTesti;
using testi::Polku;

// Runs whole write, read and erase jobs against a simulated chip, once per chip model and
// connection path. The Perhe fixture loads the model's test file into the host's images and notes
// the calibration bits before a test touches the chip. A test then usually fills the chip with old
// content, runs the job and compares the chip with the images, the window's messages and the
// chip's list of rule breaks. Two smaller suites build their own device: one for ID words left
// over from earlier, one for a damaged calibration word.
struct Tapaus {
  Malli malli;
  Polku polku;
};

// gtest finds this overload by argument type and uses it to print the parameter when a test fails.
void PrintTo(const Tapaus& t, std::ostream* os) {
  *os << MallinNimi(t.malli) << (t.polku == Polku::Sarja ? " sarjaportti" : " FTDI");
}

// Becomes part of the test's name, where gtest accepts only letters, digits and underscores and
// needs each name to be unique. That is why the path is joined with an underscore here, not with a
// space as in PrintTo.
std::string Nimi(const ::testing::TestParamInfo<Tapaus>& info) {
  return MallinNimi(info.param.malli) + (info.param.polku == Polku::Sarja ? "_Sarja" : "_Ftdi");
}

std::vector<Tapaus> Tapaukset() {
  std::vector<Tapaus> t;
  for (const Piiri& p : kPiirit) {
    // Rows written the Sana84 way are left out, since these tests erase with TyhjennäPerhe. Each
    // remaining row gives two cases, one per path.
    if (p.kirjoitus == Kirjoitustapa::Sana84) continue;
    for (Polku polku : {Polku::Sarja, Polku::Ftdi}) t.push_back({p.malli, polku});
  }
  return t;
}

std::string Tiedosto(Malli malli) {
  std::string nimi = MallinNimi(malli);
  // The file names are in lower case. The lambda takes unsigned char because tolower is undefined
  // for negative char values.
  std::transform(nimi.begin(), nimi.end(), nimi.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::string(SIRUTIN_TEST_DATA) + "/hex/vilkku_" + nimi + ".hex";
}

class Perhe : public ::testing::TestWithParam<Tapaus> {
 protected:
  Perhe() : t(GetParam().malli, GetParam().polku), piiri(PiirinRivi(GetParam().malli)) {}

  // The order matters: the calibration bits must be read while the chip is still as the simulator
  // made it, because VanhaSisältö and the jobs change it afterwards. A failed ASSERT here keeps
  // the test body from running.
  void SetUp() override {
    ASSERT_TRUE(LataaTiedosto(t.tila, t.ikkuna, Tiedosto(piiri.malli)));
    ASSERT_TRUE(t.ikkuna.virheet.empty());
    // A negative oscCal in the row means the chip has no such word; the field then keeps 0x3FFF
    // and no address ever matches it.
    if (piiri.oscCal >= 0) oscCal = t.siru.OhjelmaSana(piiri.oscCal);
    bandGap = static_cast<uint16_t>(t.siru.KonfigSana(0x2007) & piiri.bandGap);
  }

  // A chip written before: every word and byte something else, code and
  // data protection on. The calibration words stay the factory's.
  void VanhaSisältö() {
    for (int i = 0; i < piiri.ohjelmaKoko; ++i) {
      if (i != piiri.oscCal)
        t.siru.AsetaOhjelmaSana(i, static_cast<uint16_t>((i * 5 + 2) & 0x3FFF));
    }
    for (int j = 0; j < 4; ++j) t.siru.AsetaKonfigSana(0x2000 + j, 0x0155);
    for (int h = 0; h < piiri.dataKoko; ++h) t.siru.AsetaDataTavu(h, 0x5A);
    // Protection is on when its bit is 0, so these bits are cleared from 0x3FFF. With suojausBitti
    // 5 the mask is 0x0120 and the word starts as 0x3EDF; the band gap bits are then replaced by
    // the ones noted in SetUp.
    const uint16_t suojaus = static_cast<uint16_t>((1u << piiri.suojausBitti) | (1u << 8));
    t.siru.AsetaKonfigSana(0x2007,
                           static_cast<uint16_t>((0x3FFF & ~suojaus & ~piiri.bandGap) | bandGap));
  }

  // The chip holds the file: set words exactly, unset program words erased,
  // the configuration word through the verify mask, the calibration words
  // the factory's.
  void OnTiedoston() {
    for (int a = 0; a < piiri.ohjelmaKoko; ++a) {
      // This word is compared with the value noted in SetUp, not with the image, so a file that
      // sets the address cannot change what is expected.
      if (a == piiri.oscCal) {
        EXPECT_EQ(t.siru.OhjelmaSana(a), oscCal) << "OSCCAL";
        continue;
      }
      const MuistiPaikka& p = t.tila.OhjelmaMuisti[a];
      EXPECT_EQ(t.siru.OhjelmaSana(a), p.Asetettu ? (p.Arvo & 0x3FFF) : 0x3FFF) << a;
    }
    // The ID words are compared without looking at Asetettu, so the image's value counts even
    // where the file set none.
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(t.siru.KonfigSana(0x2000 + j), t.tila.KonfigMuisti[j].Arvo);
    const uint16_t konfig = t.siru.KonfigSana(0x2007);
    // Only the bits in the row's vertailu mask have to match the file. The band gap bits are
    // checked on their own below, against the chip's earlier value.
    EXPECT_EQ(konfig & piiri.konfig[0].vertailu,
              t.tila.KonfigMuisti[7].Arvo & piiri.konfig[0].vertailu);
    EXPECT_EQ(konfig & piiri.bandGap, bandGap);
    for (int h = 0; h < piiri.dataKoko; ++h) {
      const MuistiPaikka& p = t.tila.DataMuisti[h];
      EXPECT_EQ(t.siru.DataTavu(h), p.Asetettu ? (p.Arvo & 0xFF) : 0xFF) << h;
    }
  }

  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty list.
  void EiRikkeitä() { EXPECT_TRUE(t.siru.Rikkeet().empty()) << t.siru.Rikkeet().front(); }

  LaiteTesti t;
  // Refers to the row in the chip table, not to a copy.
  const Piiri& piiri;
  uint16_t oscCal = 0x3FFF;
  uint16_t bandGap = 0;
};

TEST_P(Perhe, WriteOfAWrittenProtectedChipMakesItEqualToTheFile) {
  VanhaSisältö();
  EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna, piiri.malli), KirjoituksenTulos::Valmis);
  EXPECT_TRUE(t.ikkuna.virheet.empty()) << t.ikkuna.virheet.front();
  // ASSERT, because the next line indexes the first message.
  ASSERT_EQ(t.ikkuna.valmiit.size(), 1u);
  EXPECT_EQ(t.ikkuna.valmiit[0], "Mikrokontrollerin ohjelmointi suoritettu");
  OnTiedoston();
  EiRikkeitä();
}

TEST_P(Perhe, ReadBackOfTheWrittenChipEqualsTheFile) {
  ASSERT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna, piiri.malli), KirjoituksenTulos::Valmis);
  // A copy of the images as loaded: the read below overwrites t.tila, which would otherwise be
  // compared with itself.
  OhjelmoijaTila tiedosto = t.tila;
  // LueAlue expects the chip to be in programming mode already; Ohjelmoi does not need this call
  // before it.
  ASSERT_TRUE(AloitaOhjelmointitila(t.linkki));
  ASSERT_EQ(LueAlue(t.tila, t.linkki, t.ikkuna,
                    Lukualue::KokoSiru(piiri.ohjelmaKoko, piiri.dataKoko), false),
            LuvunTulos::Valmis);
  for (int a = 0; a <= tiedosto.OhjelmaLoppu; ++a) {
    // Locations the file leaves unset have no expected value and are skipped.
    if (tiedosto.OhjelmaMuisti[a].Asetettu) {
      EXPECT_EQ(t.tila.OhjelmaMuisti[a].Arvo, tiedosto.OhjelmaMuisti[a].Arvo) << a;
    }
  }
  for (int h = 0; h < piiri.dataKoko; ++h) {
    if (tiedosto.DataMuisti[h].Asetettu) {
      EXPECT_EQ(t.tila.DataMuisti[h].Arvo & 0xFF, tiedosto.DataMuisti[h].Arvo & 0xFF) << h;
    }
  }
  EXPECT_EQ(t.tila.KonfigMuisti[7].Arvo & piiri.konfig[0].vertailu,
            tiedosto.KonfigMuisti[7].Arvo & piiri.konfig[0].vertailu);
  EiRikkeitä();
}

TEST_P(Perhe, EraseLeavesOnlyTheCalibrationWords) {
  VanhaSisältö();
  ASSERT_TRUE(TyhjennäPerhe(t.tila, t.linkki, t.ikkuna, piiri));
  for (int a = 0; a < piiri.ohjelmaKoko; ++a) {
    EXPECT_EQ(t.siru.OhjelmaSana(a), a == piiri.oscCal ? oscCal : 0x3FFF) << a;
  }
  for (int j = 0; j < 4; ++j) EXPECT_EQ(t.siru.KonfigSana(0x2000 + j), 0x3FFF);
  // The blank word with its band gap bits taken from the chip. For example, a blank 0x3FFF with
  // mask 0x3000 and noted bits 0x1000 gives 0x1FFF.
  EXPECT_EQ(t.siru.KonfigSana(0x2007), (piiri.konfig[0].tyhjä & ~piiri.bandGap) | bandGap);
  for (int h = 0; h < piiri.dataKoko; ++h) EXPECT_EQ(t.siru.DataTavu(h), 0xFF) << h;
  EiRikkeitä();
}

// A cell that fails its first write: with correction the whole job runs
// again, erase included; without it the address is reported.
TEST_P(Perhe, FailingCellIsCorrectedByARepeatedJobOrReported) {
  // Word 5 fails once, so the repeated job succeeds and the message counts one corrected error.
  t.siru.EpäonnistuKertaa(5, 1);
  t.ikkuna.korjaus = 1;
  EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna, piiri.malli), KirjoituksenTulos::Valmis);
  ASSERT_EQ(t.ikkuna.valmiit.size(), 1u);
  EXPECT_EQ(t.ikkuna.valmiit[0], "Mikrokontrollerin ohjelmointi suoritettu\r\n1 virhettä korjattu");
  OnTiedoston();
  EiRikkeitä();

  // A second device, because the first chip has used up its failure. Its korjaus is left at the
  // default, and the job stops with one message that names address 5.
  LaiteTesti ilman(piiri.malli, GetParam().polku);
  ASSERT_TRUE(LataaTiedosto(ilman.tila, ilman.ikkuna, Tiedosto(piiri.malli)));
  ilman.siru.EpäonnistuKertaa(5, 1);
  EXPECT_EQ(Ohjelmoi(ilman.tila, ilman.linkki, ilman.ikkuna, piiri.malli),
            KirjoituksenTulos::Epäonnistui);
  EXPECT_EQ(ilman.ikkuna.ilmoitukset,
            (std::vector<Virhe>{{.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 5}}));
}

INSTANTIATE_TEST_SUITE_P(Piirit, Perhe, ::testing::ValuesIn(Tapaukset()), Nimi);

// Whether the 87xA's Chip Erase takes the ID words is unsure: under either
// reading a write of a file without ID words and an erase leave them erased,
// and the write's read-back checks them.
struct TunnusTapaus {
  Malli malli;
  Polku polku;
  bool poistaaTunnukset;  // the simulated chip's Chip Erase takes the ID words
};

void PrintTo(const TunnusTapaus& t, std::ostream* os) {
  *os << MallinNimi(t.malli) << (t.polku == Polku::Sarja ? " sarjaportti" : " FTDI")
      << (t.poistaaTunnukset ? ", piirin poisto vie tunnukset" : ", tunnukset jäävät");
}

// Holds no state, as each test builds its devices itself.
class Tunnukset87xA : public ::testing::TestWithParam<TunnusTapaus> {};

TEST_P(Tunnukset87xA, WriteAndEraseLeaveNoOldIdWords) {
  const TunnusTapaus& p = GetParam();
  // The case rests on this flag in the chip's row.
  ASSERT_TRUE(PiirinRivi(p.malli).tunnuksetAina);
  for (const bool kirjoitus : {true, false}) {
    SCOPED_TRACE(kirjoitus ? "kirjoitus" : "tyhjennys");
    // A new device for each round, so the erase round does not start from a chip the write has
    // already cleaned.
    LaiteTesti t(p.malli, p.polku);
    t.siru.AsetaPiiriPoistoTunnukset(p.poistaaTunnukset);
    // Gives 0x0000, 0x0101, 0x0202 and 0x0303. None of them is the erased value 0x3FFF, so any
    // word left behind shows.
    for (int j = 0; j < 4; ++j)
      t.siru.AsetaKonfigSana(0x2000 + j, static_cast<uint16_t>(0x0101 * j));
    // The smallest useful image: one program word and the configuration word, with no ID words
    // set.
    t.tila.OhjelmaMuisti[0] = {0x2805, true};
    t.tila.OhjelmaLoppu = 0;
    t.tila.KonfigMuisti[osoite::kKonfigSana] = {0x3F71, true};
    if (kirjoitus) {
      EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna, p.malli), KirjoituksenTulos::Valmis);
      EXPECT_EQ(t.siru.OhjelmaSana(0), 0x2805);
    } else {
      EXPECT_TRUE(TyhjennäPerhe(t.tila, t.linkki, t.ikkuna, PiirinRivi(p.malli)));
    }
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t.siru.KonfigSana(0x2000 + j), 0x3FFF) << j;
    EXPECT_TRUE(t.ikkuna.virheet.empty()) << t.ikkuna.virheet.front();
    EXPECT_TRUE(t.siru.Rikkeet().empty()) << t.siru.Rikkeet().front();
  }
}

INSTANTIATE_TEST_SUITE_P(Lukutavat, Tunnukset87xA,
                         ::testing::Values(TunnusTapaus{Malli::PIC16F877A, Polku::Sarja, false},
                                           TunnusTapaus{Malli::PIC16F877A, Polku::Ftdi, false},
                                           TunnusTapaus{Malli::PIC16F873A, Polku::Sarja, true},
                                           TunnusTapaus{Malli::PIC16F873A, Polku::Ftdi, true}),
                         [](const auto& info) {
                           // Spelled without ä, since test names must be plain ASCII, unlike the
                           // text PrintTo writes.
                           return MallinNimi(info.param.malli) +
                                  (info.param.polku == Polku::Sarja ? "_Sarja" : "_Ftdi") +
                                  (info.param.poistaaTunnukset ? "_PoistaaTunnukset"
                                                               : "_JattaaTunnukset");
                         });

// A 629/675 whose OSCCAL is not a RETLW is reported and left as it is: no
// erase, no write.
class KalibrointiRikki : public ::testing::TestWithParam<Malli> {};

TEST_P(KalibrointiRikki, WriteAndEraseRefuseAndTouchNothing) {
  LaiteTesti t(GetParam());
  ASSERT_TRUE(LataaTiedosto(t.tila, t.ikkuna, Tiedosto(GetParam())));
  // A RETLW lies between 0x3400 and 0x37FF, so 0x3FFF is not one.
  t.siru.AsetaOhjelmaSana(0x3FF, 0x3FFF);
  // A marker in ordinary program memory that has to survive both attempts.
  t.siru.AsetaOhjelmaSana(0x10, 0x0123);
  EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna, GetParam()), KirjoituksenTulos::Epäonnistui);
  EXPECT_FALSE(TyhjennäPerhe(t.tila, t.linkki, t.ikkuna, PiirinRivi(GetParam())));
  const Piiri& piiri = PiirinRivi(GetParam());
  const Virhe eiRetlw{.koodi = Virhekoodi::EiRetlw,
                      .osoite = piiri.oscCal,
                      .malli = GetParam(),
                      .sana = 0x3FFF,
                      .bandGap = BandGapLukuna(piiri, t.siru.KonfigSana(0x2007))};
  // The write and the erase each report the same error once.
  EXPECT_EQ(t.ikkuna.ilmoitukset, (std::vector<Virhe>{eiRetlw, eiRetlw}));
  EXPECT_EQ(t.siru.OhjelmaSana(0x10), 0x0123);
  EXPECT_EQ(t.siru.OhjelmaSana(0x3FF), 0x3FFF);
  // Unchanged memory alone would not show that nothing was sent, so the commands the chip received
  // are counted too, over both attempts.
  EXPECT_EQ(t.Komentoja(0x09), 0);
  EXPECT_EQ(t.Komentoja(0x08), 0);
}

INSTANTIATE_TEST_SUITE_P(Piirit, KalibrointiRikki,
                         ::testing::Values(Malli::PIC12F629, Malli::PIC12F675, Malli::PIC16F676),
                         [](const auto& info) { return MallinNimi(info.param); });

}  // namespace
}  // namespace sirutin
