// SPDX-License-Identifier: GPL-3.0-or-later
// The newer chip families of the simulated chip: their writes, erases,
// calibration words, PC wrap, lock-out and the orders they refuse; and the
// command set every row of the table gets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testinimet.h"
#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;

constexpr int16_t kAloita = 0x08;
constexpr int16_t kPoistaOhjelma = 0x09;
constexpr int16_t kLopeta675 = 0x0A;
constexpr int16_t kPoistaData = 0x0B;
constexpr int16_t kLopeta = 0x17;
constexpr int16_t kVainOhjelmointi = 0x18;
constexpr int16_t kPiiriPoisto = 0x1F;

struct Penkki : Testipenkki {
  explicit Penkki(Malli malli) : Testipenkki(malli) {}
  void Komento(int16_t koodi) { linkki.LähetäKomento(koodi); }
  void Lataa(int16_t sana) {
    linkki.LähetäKomento(komento::kLataaOhjelma);
    linkki.LähetäSana(sana);
  }
  void Odota(int ms) { linkki.Viive(ms); }
  bool Rike(const std::string& osa) const {
    for (const auto& r : siru.Rikkeet())
      if (r.find(osa) != std::string::npos) return true;
    return false;
  }
};

std::string Rikkeet(const SimuloituSiru& siru) {
  std::string kaikki;
  for (const auto& r : siru.Rikkeet()) kaikki += r + "\n";
  return kaikki;
}

// 87xA: the 8 latches are written at Begin, the block fixed by the PC with
// PC<2:0> ignored.
TEST(Lohko8, BeginWritesTheWholeBlockOfThePc) {
  Penkki p(Malli::PIC16F877A);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(8);  // block 0x008-0x00F
  for (int i = 0; i < 8; ++i) {
    p.Lataa(static_cast<int16_t>(0x100 + i));
    if (i < 7) p.Seuraava();
  }
  p.Komento(kAloita);
  p.Odota(8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.siru.OhjelmaSana(8 + i), 0x100 + i) << i;
  EXPECT_EQ(p.siru.OhjelmaSana(7), 0x3FFF);
  EXPECT_EQ(p.siru.OhjelmaSana(16), 0x3FFF);
  EXPECT_TRUE(p.siru.Rikkeet().empty()) << Rikkeet(p.siru);
}

// The 16F84-style write (one load, Begin, next word) on an 87xA: each Begin
// rewrites the block from latches that hold only the last loads, so the
// block's earlier words do not survive.
TEST(Lohko8, WordByWriteLeavesOnlyTheLatchesOfTheBlock) {
  Penkki p(Malli::PIC16F877A);
  ASSERT_TRUE(p.Käynnistä());
  p.Lataa(0x1111);
  p.Komento(kAloita);
  p.Odota(8);
  p.Seuraava();
  p.Lataa(0x2222);
  p.Komento(kAloita);
  p.Odota(8);
  EXPECT_EQ(p.siru.OhjelmaSana(1), 0x2222);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x1111);  // the latch keeps its word until End Programming
  p.Komento(kLopeta);
  p.Seuraava();
  p.Lataa(0x3333);
  p.Komento(kAloita);
  p.Odota(8);
  EXPECT_EQ(p.siru.OhjelmaSana(2), 0x3333);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x3FFF);  // End Programming emptied the latches
}

// Program-only writes: a bit can only go from 1 to 0; a write that needs a
// 0 -> 1 is recorded and leaves the AND of both.
struct VainOhjelmointiTapaus {
  const char* nimi;
  Malli malli;
  int16_t aloitus;  // 0x08 self-timed, or 0x18 with its End Programming
  int16_t lopetus;  // 0 when self-timed
};

class VainOhjelmointi : public ::testing::TestWithParam<VainOhjelmointiTapaus> {};

TEST_P(VainOhjelmointi, BitsOnlyClear) {
  const auto& t = GetParam();
  Penkki p(t.malli);
  p.siru.AsetaOhjelmaSana(0, 0x0F0F);
  ASSERT_TRUE(p.Käynnistä());
  p.Lataa(0x00FF);
  p.Komento(t.aloitus);
  p.Odota(10);
  if (t.lopetus) p.Komento(t.lopetus);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x000F);
  EXPECT_TRUE(p.Rike("ilman poistoa")) << Rikkeet(p.siru);
}

TEST_P(VainOhjelmointi, BlankWordTakesTheWordWithoutViolation) {
  const auto& t = GetParam();
  Penkki p(t.malli);
  ASSERT_TRUE(p.Käynnistä());
  p.Lataa(0x1234);
  p.Komento(t.aloitus);
  p.Odota(10);
  if (t.lopetus) p.Komento(t.lopetus);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x1234);
  EXPECT_TRUE(p.siru.Rikkeet().empty()) << Rikkeet(p.siru);
}

INSTANTIATE_TEST_SUITE_P(
    Perheet, VainOhjelmointi,
    ::testing::Values(
        VainOhjelmointiTapaus{"F628A", Malli::PIC16F628A, kAloita, 0},
        VainOhjelmointiTapaus{"F675", Malli::PIC12F675, kAloita, 0},
        VainOhjelmointiTapaus{"F675Ulkoinen", Malli::PIC12F675, kVainOhjelmointi, kLopeta675},
        VainOhjelmointiTapaus{"F877AUlkoinen", Malli::PIC16F877A, kVainOhjelmointi, kLopeta}),
    [](const auto& info) { return std::string(info.param.nimi); });

// 818/88: 0x08 is Begin Erase of the whole 32-word row and waits for 0x17;
// the 16F84-style write therefore erases the row and never ends it.
TEST(Lohko4, WriteOf84StyleErasesTheRowAndIsRecorded) {
  Penkki p(Malli::PIC16F88);
  for (int a = 0x1F; a <= 0x40; ++a) p.siru.AsetaOhjelmaSana(a, 0x1111);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(0x25);
  p.Lataa(0x2222);
  p.Komento(kAloita);
  p.Odota(5);
  p.LueOhjelma();
  EXPECT_TRUE(p.Rike("ennen lopetuskomentoa 0x17")) << Rikkeet(p.siru);
  EXPECT_EQ(p.siru.OhjelmaSana(0x1F), 0x1111);
  for (int a = 0x20; a <= 0x3F; ++a) EXPECT_EQ(p.siru.OhjelmaSana(a), 0x3FFF) << a;
  EXPECT_EQ(p.siru.OhjelmaSana(0x40), 0x1111);
}

// Chip erase, then 4-word groups with Begin Programming Only and End.
TEST(Lohko4, GroupsAfterChipErase) {
  Penkki p(Malli::PIC16F88);
  p.siru.AsetaOhjelmaSana(5, 0x0000);
  p.siru.AsetaKonfigSana(0x2007, 0x1FFF);  // protected
  ASSERT_TRUE(p.Käynnistä());
  p.Konfiguraatioon();
  p.Komento(kPiiriPoisto);
  p.Odota(10);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(4);
  for (int i = 0; i < 4; ++i) {
    p.Lataa(static_cast<int16_t>(0x200 + i));
    if (i < 3) p.Seuraava();
  }
  p.Komento(kVainOhjelmointi);
  p.Odota(2);
  p.Komento(kLopeta);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.siru.OhjelmaSana(4 + i), 0x200 + i) << i;
  EXPECT_EQ(p.siru.KonfigSana(0x2007), 0x3FFF);
  EXPECT_TRUE(p.siru.Rikkeet().empty()) << Rikkeet(p.siru);
}

TEST(Lohko4, EndTooSoonUndoesTheGroup) {
  Penkki p(Malli::PIC16F818);
  ASSERT_TRUE(p.Käynnistä());
  p.Lataa(0x0123);
  p.Komento(kVainOhjelmointi);
  p.Komento(kLopeta);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x3FFF);
  EXPECT_TRUE(p.Rike("vähintään")) << Rikkeet(p.siru);
}

// Both configuration words of the 87/88, set either way by Begin Programming Only.
TEST(Lohko4, SecondConfigurationWordOf88) {
  Penkki p(Malli::PIC16F88);
  ASSERT_TRUE(p.Käynnistä());
  p.Konfiguraatioon();
  p.Seuraava(8);
  p.Lataa(0x3FFC);
  p.Komento(kVainOhjelmointi);
  p.Odota(2);
  p.Komento(kLopeta);
  EXPECT_EQ(p.siru.KonfigSana(0x2008), 0x3FFC);
  EXPECT_EQ(p.siru.KonfigSana(0x2007), 0x3FFF);
  EXPECT_TRUE(p.siru.Rikkeet().empty()) << Rikkeet(p.siru);
}

// A new 629/675 holds its factory calibration; the bulk erase takes it too,
// so the programmer must read it first and write it back.
TEST(Kalibroitu, NewChipHoldsOsccalAndBandGap) {
  Penkki p(Malli::PIC12F675);
  EXPECT_EQ(p.siru.OhjelmaSana(0x3FF), SimuloituSiru::kTehtaanOscCal);
  EXPECT_EQ(p.siru.OhjelmaSana(0x3FF) & 0x3C00, 0x3400);  // a RETLW
  EXPECT_EQ(p.siru.KonfigSana(0x2007), 0x21FF);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(0x3FF);
  EXPECT_EQ(p.LueOhjelma(), SimuloituSiru::kTehtaanOscCal);
}

TEST(Kalibroitu, BulkEraseTakesTheCalibrationWords) {
  Penkki p(Malli::PIC12F675);
  p.siru.AsetaOhjelmaSana(0, 0x0123);
  p.siru.AsetaDataTavu(0, 0x55);
  ASSERT_TRUE(p.Käynnistä());
  p.Konfiguraatioon();
  p.Komento(kPoistaOhjelma);
  p.Odota(8);
  p.Komento(kPoistaData);
  p.Odota(8);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x3FFF);
  EXPECT_EQ(p.siru.OhjelmaSana(0x3FF), 0x3FFF);
  EXPECT_EQ(p.siru.KonfigSana(0x2007), 0x31FF);  // bits 11-9 read 0
  EXPECT_EQ(p.siru.DataTavu(0), 0xFF);
  EXPECT_TRUE(p.siru.Rikkeet().empty()) << Rikkeet(p.siru);
}

// A clock during a self-timed step spoils it and leaves the memories as they were.
TEST(Perheet, ClockDuringSelfTimedWriteIsRecordedAndUndone) {
  Penkki p(Malli::PIC16F628A);
  ASSERT_TRUE(p.Käynnistä());
  p.Lataa(0x0555);
  p.Komento(kAloita);
  p.LueOhjelma();
  EXPECT_TRUE(p.Rike("kellopulssi ohjelmointijakson aikana")) << Rikkeet(p.siru);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x3FFF);
}

// A slower chip (the documents' longest times) catches a wait that only the
// typical chip forgives: a self-timed write is cut by the next clock, an
// externally timed one is ended too soon.
struct HidasTapaus {
  const char* nimi;
  Malli malli;
  int16_t aloitus;
  int16_t lopetus;  // 0 when self-timed
  // Linkki::Viive(ms) lasts ms + 1 on the fake clock: enough for the typical
  // chip, not for the slowest.
  int odotus;
};

class HidasSiru : public ::testing::TestWithParam<HidasTapaus> {};

TEST_P(HidasSiru, TypicalWaitFailsOnTheSlowestChip) {
  const auto& t = GetParam();
  for (const bool hidas : {false, true}) {
    Penkki p(t.malli);
    if (hidas) p.siru.AsetaAjat(PiirinRivi(t.malli).maksimi);
    ASSERT_TRUE(p.Käynnistä());
    p.Lataa(0x0123);
    p.Komento(t.aloitus);
    p.Odota(t.odotus);
    if (t.lopetus) p.Komento(t.lopetus);
    p.LueOhjelma();
    EXPECT_EQ(p.siru.Rikkeet().empty(), !hidas) << hidas << "\n" << Rikkeet(p.siru);
    EXPECT_EQ(p.siru.OhjelmaSana(0), hidas ? 0x3FFF : 0x0123) << hidas;
  }
}

INSTANTIATE_TEST_SUITE_P(Perheet, HidasSiru,
                         ::testing::Values(HidasTapaus{"F675", Malli::PIC12F675, kAloita, 0, 1},
                                           HidasTapaus{"F877A", Malli::PIC16F877A, kAloita, 0, 5},
                                           HidasTapaus{"F818", Malli::PIC16F818, kVainOhjelmointi,
                                                       kLopeta, 0}),
                         [](const auto& info) { return std::string(info.param.nimi); });

// Commands a family does not have are recorded and ignored.
struct KomentoTapaus {
  const char* nimi;
  Malli malli;
  int16_t koodi;
};

class VierasKomento : public ::testing::TestWithParam<KomentoTapaus> {};

TEST_P(VierasKomento, IsRecordedAndChangesNothing) {
  const auto& t = GetParam();
  Penkki p(t.malli);
  p.siru.AsetaOhjelmaSana(0, 0x0123);
  ASSERT_TRUE(p.Käynnistä());
  p.Komento(t.koodi);
  p.Odota(12);
  EXPECT_TRUE(p.Rike("ei tunne")) << Rikkeet(p.siru);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x0123);
}

INSTANTIATE_TEST_SUITE_P(
    Perheet, VierasKomento,
    ::testing::Values(KomentoTapaus{"F628A_Ulkoinen", Malli::PIC16F628A, kVainOhjelmointi},
                      KomentoTapaus{"F628A_PiiriPoisto", Malli::PIC16F628A, kPiiriPoisto},
                      KomentoTapaus{"F628A_Poistoalku", Malli::PIC16F628A, 0x01},
                      KomentoTapaus{"F675_Lopetus17", Malli::PIC12F675, kLopeta},
                      KomentoTapaus{"F675_PiiriPoisto", Malli::PIC12F675, kPiiriPoisto},
                      KomentoTapaus{"F877A_Lopetus0A", Malli::PIC16F877A, kLopeta675},
                      KomentoTapaus{"F877A_Poistoalku2", Malli::PIC16F877A, 0x07},
                      KomentoTapaus{"F88_Lopetus0A", Malli::PIC16F88, kLopeta675}),
    [](const auto& info) { return std::string(info.param.nimi); });

// Where Increment takes the PC after `askelia` steps from 0.
struct KiertoTapaus {
  const char* nimi;
  Malli malli;
  int askelia;
  int pc;
};

class PcKierto : public ::testing::TestWithParam<KiertoTapaus> {};

TEST_P(PcKierto, IncrementFollowsTheFamily) {
  const auto& t = GetParam();
  Penkki p(t.malli);
  p.siru.Nauhoita(false);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(t.askelia);
  EXPECT_EQ(p.siru.PC(), t.pc);
}

INSTANTIATE_TEST_SUITE_P(
    Perheet, PcKierto,
    ::testing::Values(KiertoTapaus{"F877A_Wraps1FFF", Malli::PIC16F877A, 0x2000, 0x0000},
                      KiertoTapaus{"F873A_Aliases", Malli::PIC16F873A, 0x1000, 0x1000},
                      KiertoTapaus{"F628A_WrapsAtItsEnd", Malli::PIC16F628A, 0x0800, 0x0000},
                      KiertoTapaus{"F627A_WrapsAtItsEnd", Malli::PIC16F627A, 0x0401, 0x0001},
                      KiertoTapaus{"F88_StepsIntoConfig", Malli::PIC16F88, 0x2000, 0x2000},
                      KiertoTapaus{"F675_Wraps1FFF", Malli::PIC12F675, 0x2000, 0x0000}),
    [](const auto& info) { return std::string(info.param.nimi); });

// MCLRE off with the internal oscillator: the chip runs its own code, the
// zero-byte reset never gets it into programming mode and its data pin reads 0.
struct LukitusTapaus {
  const char* nimi;
  Malli malli;
  uint16_t konfig;
  bool sisään;
};

class Lukitus : public ::testing::TestWithParam<LukitusTapaus> {};

TEST_P(Lukitus, EntryOnlyWhenMclrResets) {
  const auto& t = GetParam();
  Penkki p(t.malli);
  p.siru.AsetaKonfigSana(0x2007, t.konfig);
  EXPECT_EQ(p.Käynnistä(), t.sisään);
  // A chip running its own code drives its data pin low: the host's DTR
  // does not show through, so nothing it reads can pass for an answer.
  p.siru.DTREnable(true);
  EXPECT_EQ(p.siru.CTSHolding(), t.sisään);
  EXPECT_EQ(p.siru.CTSPinni(), t.sisään);
}

INSTANTIATE_TEST_SUITE_P(
    Perheet, Lukitus,
    ::testing::Values(LukitusTapaus{"F628A_IntOscMclrOff", Malli::PIC16F628A, 0x3FDC, false},
                      LukitusTapaus{"F628A_IntOscMclrOn", Malli::PIC16F628A, 0x3FFC, true},
                      LukitusTapaus{"F628A_XtMclrOff", Malli::PIC16F628A, 0x3FCD, true},
                      LukitusTapaus{"F88_IntOscMclrOff", Malli::PIC16F88, 0x3F5C, false},
                      LukitusTapaus{"F675_IntOscMclrOff", Malli::PIC12F675, 0x31DC, false},
                      LukitusTapaus{"F675_IntOscMclrOn", Malli::PIC12F675, 0x31FC, true},
                      LukitusTapaus{"F877A_AllZero", Malli::PIC16F877A, 0x0000, true}),
    [](const auto& info) { return std::string(info.param.nimi); });

// Every row of the table gets the command set its fields describe: the
// factory calibration (oscCal), its End Programming (lopetus), Chip Erase
// where the erase is one (poisto), and the bulk erase commands 9 and 0x0B on
// every chip but those whose only bulk erase is the 1 7 procedure
// (omatMassapoistot).
class Rivi : public ::testing::TestWithParam<Malli> {};

std::vector<Malli> KaikkiMallit() {
  std::vector<Malli> mallit;
  for (const Piiri& rivi : kPiirit) mallit.push_back(rivi.malli);
  return mallit;
}

TEST_P(Rivi, HoldsTheFactoryCalibrationOfItsRow) {
  const Piiri& rivi = PiirinRivi(GetParam());
  Penkki p(rivi.malli);
  const int ylin = rivi.ohjelmaKoko - 1;
  EXPECT_EQ(p.siru.OhjelmaSana(ylin), rivi.oscCal == ylin ? SimuloituSiru::kTehtaanOscCal : 0x3FFF);
  const uint16_t bandGap = rivi.oscCal >= 0 ? SimuloituSiru::kTehtaanBandGap : rivi.bandGap;
  EXPECT_EQ(p.siru.KonfigSana(0x2007) & rivi.bandGap, bandGap);
}

TEST_P(Rivi, TakesOnlyItsOwnEndProgramming) {
  const Piiri& rivi = PiirinRivi(GetParam());
  Penkki p(rivi.malli);
  ASSERT_TRUE(p.Käynnistä());
  // The latch and word 0 are erased: Begin Programming Only changes nothing.
  p.Komento(kVainOhjelmointi);
  p.Odota(12);
  EXPECT_EQ(p.Rike("0x18"), rivi.lopetus == 0) << Rikkeet(p.siru);
  p.Komento(kLopeta675);
  EXPECT_EQ(p.Rike("0x0A"), rivi.lopetus != kLopeta675) << Rikkeet(p.siru);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x3FFF);
}

TEST_P(Rivi, ChipEraseOnlyWhereTheRowErasesWithIt) {
  const Piiri& rivi = PiirinRivi(GetParam());
  Penkki p(rivi.malli);
  p.siru.AsetaOhjelmaSana(0, 0x0123);
  ASSERT_TRUE(p.Käynnistä());
  p.Komento(kPiiriPoisto);
  p.Odota(12);
  const bool poistaa = rivi.poisto == Poistotapa::PiiriPoisto;
  EXPECT_EQ(p.siru.OhjelmaSana(0), poistaa ? 0x3FFF : 0x0123);
  EXPECT_EQ(p.siru.Rikkeet().empty(), poistaa) << Rikkeet(p.siru);
}

TEST_P(Rivi, BulkEraseProgramWhereTheRowHasIt) {
  const Piiri& rivi = PiirinRivi(GetParam());
  Penkki p(rivi.malli);
  p.siru.AsetaOhjelmaSana(1, 0x0123);
  ASSERT_TRUE(p.Käynnistä());
  p.Lataa(0x3FFF);
  p.Komento(kPoistaOhjelma);
  p.Odota(12);
  p.Komento(kAloita);  // Begin: of the erase, or a write of the erased latch at 0
  p.Odota(12);
  if (rivi.lopetus != 0) p.Komento(rivi.lopetus);
  const bool poistaa = rivi.kirjoitus != Kirjoitustapa::Sana84 || rivi.omatMassapoistot;
  EXPECT_EQ(p.siru.OhjelmaSana(1), poistaa ? 0x3FFF : 0x0123);
  EXPECT_EQ(p.siru.Rikkeet().empty(), poistaa) << Rikkeet(p.siru);
}

INSTANTIATE_TEST_SUITE_P(Piirit, Rivi, ::testing::ValuesIn(KaikkiMallit()),
                         [](const auto& info) { return testi::Piiri(info.param); });

}  // namespace
}  // namespace sirutin
