// SPDX-License-Identifier: GPL-3.0-or-later
// Bulk erase: the procedures of each family, what they erase on a protected
// and an unprotected chip, procedures run out of order, and clocks that reach
// the chip before the erase cycle has ended.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testinimet.h"
#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Codes 1 and 7 always go out as a pair, once before Begin Erase/Programming and once after it to
// close the procedure. Codes 9 and 0x0B stand alone before Begin and have no closing step.
constexpr int16_t kEraseSetup1 = 1;
constexpr int16_t kEraseSetup2 = 7;
constexpr int16_t kEraseProgram84 = 9;
constexpr int16_t kEraseData84 = 0x0B;

// Nimi uses the enumerator values as array indexes, so the order here and the order of its names
// must change together.
enum class Menettely { Koko, Ohjelma87x, Data87x, Ohjelma84, Data84 };

const char* Nimi(Menettely m) {
  // A new enumerator without a name in the same position would make the lookup read past the end
  // of the array.
  static const char* const kNimet[] = {"Koko", "Ohjelma87x", "Data87x", "Ohjelma84", "Data84"};
  return kNimet[static_cast<int>(m)];
}

// The procedures as the chips' programming documents give them, with the
// wait after Begin Erase/Programming.
void Poista(Testipenkki& p, Menettely m, int32_t odotus) {
  // Sends through the link and not through a bench helper, so that no extra wait or command slips
  // in between the steps.
  auto k = [&](int16_t koodi) { p.linkki.LähetäKomento(koodi); };
  auto lataa = [&](int16_t koodi, int16_t sana) {
    k(koodi);
    p.linkki.LähetäSana(sana);
  };
  // The load picks the memory to erase and fills the latch with ones, which the procedures
  // require: a latch of 0x0000 makes the chip refuse, as the LatchNotErased case expects.
  switch (m) {
    case Menettely::Koko:
      lataa(komento::kLataaKonfig, 0x3FFF);
      // Load Configuration puts the counter at 0x2000, and seven increments take it to 0x2007,
      // where the whole-chip erase must start. With six it would stand at 0x2006 and nothing would
      // be erased.
      p.Seuraava(7);
      break;
    case Menettely::Ohjelma87x:
    case Menettely::Ohjelma84:
      lataa(komento::kLataaOhjelma, 0x3FFF);
      break;
    case Menettely::Data87x:
      lataa(komento::kLataaData, 0x3FFF);
      break;
    case Menettely::Data84:
      lataa(komento::kLataaData, 0xFF);
      break;
  }
  // True for the procedures that open and close with 1 and 7, and false for the two that use a
  // single command.
  const bool kaksiOsaa = m != Menettely::Ohjelma84 && m != Menettely::Data84;
  if (kaksiOsaa) {
    k(kEraseSetup1);
    k(kEraseSetup2);
  } else {
    k(m == Menettely::Ohjelma84 ? kEraseProgram84 : kEraseData84);
  }
  k(komento::kAloitaOhjelmointi);
  // A negative wait sends no delay at all, so the next command's clocks arrive right after Begin.
  // Zero still calls Viive, which is not the same thing.
  if (odotus >= 0) p.linkki.Viive(odotus);
  // When the wait was too short, the closing 1 is the first command to clock the chip during its
  // erase cycle.
  if (kaksiOsaa) {
    k(kEraseSetup1);
    k(kEraseSetup2);
  }
}

// Known contents in both ends of every memory.
void Täytä(SimuloituSiru& siru, uint16_t konfig) {
  // Both ends are filled because a configuration word can protect the last program word and leave
  // word 0 open. 0x0123 differs from the erased 0x3FFF, so an erase shows.
  for (const int a : {0, siru.OhjelmaKoko() - 1}) siru.AsetaOhjelmaSana(a, 0x0123);
  for (const int h : {0, siru.DataKoko() - 1}) siru.AsetaDataTavu(h, 0x45);
  for (int j = 0; j < 4; ++j) siru.AsetaKonfigSana(0x2000 + j, 0x0005);
  // Bits the model does not implement read as 1 whatever is written here, which is why later
  // comparisons OR in MallinKonfigYkköset.
  siru.AsetaKonfigSana(0x2007, konfig);
}

// ASSERT stops at the first location that is not blank instead of reporting thousands. It returns
// from this helper only: the remaining checks here are skipped, but the calling test goes on.
void OdotaTyhjä(const SimuloituSiru& siru) {
  for (int a = 0; a < siru.OhjelmaKoko(); ++a) ASSERT_EQ(siru.OhjelmaSana(a), 0x3FFF) << a;
  for (int h = 0; h < siru.DataKoko(); ++h) ASSERT_EQ(siru.DataTavu(h), 0xFF) << h;
  for (int j = 0; j < 4; ++j) EXPECT_EQ(siru.KonfigSana(0x2000 + j), 0x3FFF) << j;
  EXPECT_EQ(siru.KonfigSana(0x2007), 0x3FFF);
}

// Nothing erased: the contents of Täytä.
void OdotaEnnallaan(const SimuloituSiru& siru, uint16_t konfig) {
  // Täytä leaves word 1 alone, so it must still be blank. This catches a stray write next to word
  // 0 as well as an erase.
  for (const int a : {0, 1, siru.OhjelmaKoko() - 1})
    EXPECT_EQ(siru.OhjelmaSana(a), a == 1 ? 0x3FFF : 0x0123) << a;
  for (const int h : {0, siru.DataKoko() - 1}) EXPECT_EQ(siru.DataTavu(h), 0x45) << h;
  EXPECT_EQ(siru.KonfigSana(0x2000), 0x0005);
  // The stored word is compared as the chip reads it, with the unimplemented bits set to 1.
  EXPECT_EQ(siru.KonfigSana(0x2007), konfig | MallinKonfigYkköset(siru.malli()));
}

// The configuration word is the one the chip holds before the erase, and so decides what is
// protected when the procedure starts.
struct KokoTapaus {
  Malli malli;
  uint16_t konfig;
};

// GoogleTest finds this through the namespace of the argument. Without it, a failing case would be
// printed as raw bytes.
void PrintTo(const KokoTapaus& t, std::ostream* os) {
  *os << MallinNimi(t.malli) << " konfig 0x" << std::hex << t.konfig;
}

class KokoPoistoTesti : public ::testing::TestWithParam<KokoTapaus> {};

// The whole-chip procedure blanks every memory and lifts the protection; the
// chip takes data at once, and after a new reset program words too.
TEST_P(KokoPoistoTesti, BlanksTheChipAndMakesItWritable) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  Täytä(p.siru, t.konfig);
  ASSERT_TRUE(p.Käynnistä());
  // Waits for the model's own erase time. Viive lasts one millisecond longer than asked on the
  // fake clock, so the cycle is over when the closing 1 is clocked in.
  Poista(p, Menettely::Koko, static_cast<int32_t>(MallinPoistoaika(t.malli)));
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
  OdotaTyhjä(p.siru);
  EXPECT_FALSE(SuojausPäällä(t.malli, p.siru.VoimassaOlevaKonfig()));

  // The low bits of 0x2007 pick EEPROM byte 7 on all of these models, so 0x66 lands there and is
  // looked for again at the end of the test.
  p.Kirjoita(komento::kLataaData, 0x66);  // the counter stands at 0x2007
  EXPECT_EQ(p.LueData(), 0x66);
  // Configuration space can only be left by a new entry into programming mode. Without it the next
  // word would go to 0x2007 and not to program address 0.
  ASSERT_TRUE(p.Käynnistä());
  p.Kirjoita(komento::kLataaOhjelma, 0x0ABC);
  EXPECT_EQ(p.LueOhjelma(), 0x0ABC);
  // Loading and reading do not move the counter, so it still stands at 0 and size - 1 increments
  // reach the last word, for example 0x3FF on a 1024-word chip.
  p.Seuraava(MallinOhjelmaKoko(t.malli) - 1);
  EXPECT_EQ(p.LueOhjelma(), 0x3FFF);
  // Reads the first ID word at 0x2000 and, seven steps on, the configuration word at 0x2007, this
  // time through the serial protocol and not through the simulator's accessors.
  p.Konfiguraatioon();
  EXPECT_EQ(p.LueOhjelma(), 0x3FFF);
  p.Seuraava(7);
  EXPECT_EQ(p.LueOhjelma(), 0x3FFF);
  EXPECT_EQ(p.siru.DataTavu(7), 0x66);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

// Against the unprotected 0x3F31, 0x3E31 clears bit 8, 0x2F31 clears bit 12, and 0x0E31 clears
// bits 13, 12 and 8. The procedure must give the same blank chip from each of them.
INSTANTIATE_TEST_SUITE_P(
    Mallit, KokoPoistoTesti,
    ::testing::Values(KokoTapaus{Malli::PIC16F84, 0x000F}, KokoTapaus{Malli::PIC16F84A, 0x000D},
                      KokoTapaus{Malli::PIC16F84A, 0x3FF1},  // unprotected
                      KokoTapaus{Malli::PIC16F870, 0x0F31}, KokoTapaus{Malli::PIC16F873, 0x2F31},
                      KokoTapaus{Malli::PIC16F874, 0x3F31},  // unprotected
                      KokoTapaus{Malli::PIC16F876, 0x3E31},  // CPD only
                      KokoTapaus{Malli::PIC16F877, 0x0E31}),
    [](const auto& info) {
      // The configuration word is part of the name because the 16F84A appears twice and GoogleTest
      // needs unique names.
      return testi::Testinimi({testi::Piiri(info.param.malli), testi::Heksa(info.param.konfig)});
    });

// The program memory has two expectations, one for each end, because partial protection lets an
// erase take word 0 and keep the last word.
struct OsaTapaus {
  Malli malli;
  Menettely menettely;
  uint16_t konfig;
  bool alku;   // program word 0 erased
  bool loppu;  // the last program word erased
  bool data;   // the data EEPROM erased
};

void PrintTo(const OsaTapaus& t, std::ostream* os) {
  *os << MallinNimi(t.malli) << ' ' << Nimi(t.menettely) << " konfig 0x" << std::hex << t.konfig;
}

class OsaPoistoTesti : public ::testing::TestWithParam<OsaTapaus> {};

// Program-only and data-only erases: their memory only, never the ID words
// or the configuration word, and protected locations stay as they are.
TEST_P(OsaPoistoTesti, ErasesItsMemoryWhereNotProtected) {
  const auto& t = GetParam();
  Testipenkki p(t.malli);
  Täytä(p.siru, t.konfig);
  ASSERT_TRUE(p.Käynnistä());
  Poista(p, t.menettely, static_cast<int32_t>(MallinPoistoaika(t.malli)));
  // A protected location is skipped in silence: the procedure itself was correct, so no violation
  // may be recorded even where nothing was erased.
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
  EXPECT_EQ(p.siru.OhjelmaSana(0), t.alku ? 0x3FFF : 0x0123);
  EXPECT_EQ(p.siru.OhjelmaSana(p.siru.OhjelmaKoko() - 1), t.loppu ? 0x3FFF : 0x0123);
  for (const int h : {0, p.siru.DataKoko() - 1})
    EXPECT_EQ(p.siru.DataTavu(h), t.data ? 0xFF : 0x45) << h;
  EXPECT_EQ(p.siru.KonfigSana(0x2000), 0x0005);
  EXPECT_EQ(p.siru.KonfigSana(0x2007), t.konfig | MallinKonfigYkköset(t.malli));
}

// 0x3F21 differs from 0x3F31 in bit 4 alone and protects the end of the memory but not its start,
// so word 0 becomes 0x3FFF and the last word stays 0x0123. With 0x0F31 both ends stay.
INSTANTIATE_TEST_SUITE_P(
    Mallit, OsaPoistoTesti,
    ::testing::Values(
        OsaTapaus{Malli::PIC16F877, Menettely::Ohjelma87x, 0x3F31, true, true, false},
        OsaTapaus{Malli::PIC16F877, Menettely::Data87x, 0x3F31, false, false, true},
        OsaTapaus{Malli::PIC16F872, Menettely::Ohjelma87x, 0x3F72, true, true, false},
        OsaTapaus{Malli::PIC16F84, Menettely::Ohjelma84, 0x3FF1, true, true, false},
        OsaTapaus{Malli::PIC16F84A, Menettely::Data84, 0x3FF1, false, false, true},
        // protected
        OsaTapaus{Malli::PIC16F877, Menettely::Ohjelma87x, 0x3F21, true, false, false},
        OsaTapaus{Malli::PIC16F873, Menettely::Ohjelma87x, 0x0F31, false, false, false},
        OsaTapaus{Malli::PIC16F874, Menettely::Data87x, 0x3E31, false, false, false},
        OsaTapaus{Malli::PIC16F84, Menettely::Ohjelma84, 0x000F, false, false, false},
        OsaTapaus{Malli::PIC16F84, Menettely::Data84, 0x000F, false, false, false}),
    [](const auto& info) {
      return testi::Testinimi({testi::Piiri(info.param.malli), Nimi(info.param.menettely),
                               testi::Heksa(info.param.konfig)});
    });

// One step of a hand-made command sequence.
struct Askel {
  // The kind decides what arvo means: a command code for Komento and Lataus, a number of
  // increments for Seuraava, milliseconds for Odota. Only Lataus uses sana.
  enum class Laji { Komento, Lataus, Seuraava, Odota } laji;
  int arvo;
  int sana = 0;
};
Askel K(int koodi) {
  return {Askel::Laji::Komento, koodi};
}
Askel L(int koodi, int sana) {
  return {Askel::Laji::Lataus, koodi, sana};
}
Askel S(int kertaa) {
  return {Askel::Laji::Seuraava, kertaa};
}
Askel W(int ms) {
  return {Askel::Laji::Odota, ms};
}

// Sends exactly the listed steps and adds nothing, so a sequence starts from the counter its
// caller left, which is 0 after Käynnistä.
void Aja(Testipenkki& p, const std::vector<Askel>& askeleet) {
  for (const Askel& a : askeleet) {
    switch (a.laji) {
      case Askel::Laji::Komento:
        p.linkki.LähetäKomento(static_cast<int16_t>(a.arvo));
        break;
      case Askel::Laji::Lataus:
        p.linkki.LähetäKomento(static_cast<int16_t>(a.arvo));
        p.linkki.LähetäSana(static_cast<int16_t>(a.sana));
        break;
      case Askel::Laji::Seuraava:
        p.Seuraava(a.arvo);
        break;
      case Askel::Laji::Odota:
        p.linkki.Viive(a.arvo);
        break;
    }
  }
}

// The last field is only a part of the expected violation text, so it must be kept in step with
// the wording the simulator records.
struct JärjestysTapaus {
  const char* nimi;
  Malli malli;
  std::vector<Askel> askeleet;
  const char* rike;
};

void PrintTo(const JärjestysTapaus& t, std::ostream* os) {
  *os << t.nimi;
}

class JärjestysTesti : public ::testing::TestWithParam<JärjestysTapaus> {};

// A procedure out of order, or with the wrong latch or counter, erases
// nothing and is recorded. The chip is protected so that a stray
// Begin Erase/Programming could not hide anything.
TEST_P(JärjestysTesti, ProcedureOutOfOrderDoesNothing) {
  const auto& t = GetParam();
  // Both values protect their chip. The final check of SuojausPäällä would fail if a value without
  // protection were put here.
  const uint16_t konfig = MallinRyhmä(t.malli) == 0 ? 0x000F : 0x0E31;
  Testipenkki p(t.malli);
  Täytä(p.siru, konfig);
  ASSERT_TRUE(p.Käynnistä());
  Aja(p, t.askeleet);
  // Longer than the default erase cycles, so an erase that wrongly started would finish and show
  // in the memories. A clock sent earlier would cut it short and undo it, hiding the mistake.
  p.linkki.Viive(20);
  p.Seuraava();
  // Contains and not ElementsAre, because one wrong step can make later steps of the same sequence
  // violations too.
  EXPECT_THAT(p.siru.Rikkeet(), Contains(HasSubstr(t.rike)));
  OdotaEnnallaan(p.siru, konfig);
  EXPECT_TRUE(SuojausPäällä(t.malli, p.siru.VoimassaOlevaKonfig()));
}

// Each case spoils one thing. IncrementBetweenSetups makes six increments before command 1 and one
// after it, so the counter does reach 0x2007 and only the order is wrong, while
// CounterShortOf0x2007 keeps the order and stops at 0x2006.
INSTANTIATE_TEST_SUITE_P(
    Menettelyt, JärjestysTesti,
    ::testing::Values(
        JärjestysTapaus{"SetupsSwapped",
                        Malli::PIC16F877,
                        {L(0, 0x3FFF), S(7), K(7), K(1), K(8), W(8), K(1), K(7)},
                        "0x07 ilman komentoa 0x01"},
        JärjestysTapaus{"Setup2Missing",
                        Malli::PIC16F877,
                        {L(0, 0x3FFF), S(7), K(1), K(8), W(8), K(1), K(7)},
                        "komento 0x08 komennon 0x01 jälkeen"},
        JärjestysTapaus{"IncrementBetweenSetups",
                        Malli::PIC16F873,
                        {L(0, 0x3FFF), S(6), K(1), S(1), K(7), K(8), W(8), K(1), K(7)},
                        "väärässä järjestyksessä"},
        JärjestysTapaus{"CounterShortOf0x2007",
                        Malli::PIC16F877,
                        {L(0, 0x3FFF), S(6), K(1), K(7), K(8), W(8), K(1), K(7)},
                        "ei sovi"},
        JärjestysTapaus{"LatchNotErased",
                        Malli::PIC16F870,
                        {L(0, 0x0000), S(7), K(1), K(7), K(8), W(8), K(1), K(7)},
                        "ohjelma 0x0000"},
        JärjestysTapaus{
            "Command9OnA16F87x", Malli::PIC16F877, {L(2, 0x3FFF), K(9), K(8), W(10)}, "0x09"},
        JärjestysTapaus{"IncrementBefore8",
                        Malli::PIC16F84,
                        {L(2, 0x3FFF), K(9), S(1), K(8), W(10)},
                        "komento 0x06 komennon 0x09 jälkeen"},
        JärjestysTapaus{"DataLatchForProgramErase",
                        Malli::PIC16F84A,
                        {L(3, 0xFF), K(9), K(8), W(10)},
                        "data 0x00FF"},
        JärjestysTapaus{"ProgramLatchForDataErase",
                        Malli::PIC16F84,
                        {L(2, 0x3FFF), K(0x0B), K(8), W(10)},
                        "ei sovi"},
        // the 16F84 erases through 1 and 7 only at 0x2007
        JärjestysTapaus{"SixteenF87xProgramEraseOnA16F84",
                        Malli::PIC16F84,
                        {L(2, 0x3FFF), K(1), K(7), K(8), W(10), K(1), K(7)},
                        "ei sovi"}),
    [](const auto& info) { return std::string(info.param.nimi); });

// A reset between the steps breaks the procedure too.
TEST(Poisto, ResetAfterTheFirstStepIsRecorded) {
  Testipenkki p(Malli::PIC16F876);
  ASSERT_TRUE(p.Käynnistä());
  p.linkki.LähetäKomento(kEraseSetup1);
  // Entry must still succeed: the unfinished procedure is recorded, but it does not keep the chip
  // out of programming mode.
  ASSERT_TRUE(p.Käynnistä());
  EXPECT_THAT(p.siru.Rikkeet(), Contains(HasSubstr("keskeytyi resetillä")));
}

// Without the final 1 and 7 the procedure is recorded as unfinished, but the
// erase cycle has run.
TEST(Poisto, MissingFinalStepsAreRecordedButTheEraseStands) {
  // The closing pair can be missed in two ways, by a new reset or by another command, and each
  // gets a fresh chip.
  for (const bool reset : {false, true}) {
    Testipenkki p(Malli::PIC16F877);
    Täytä(p.siru, 0x0E31);
    ASSERT_TRUE(p.Käynnistä());
    // No separate load of ones follows, so the test relies on Konfiguraatioon leaving a latch that
    // the erase accepts.
    p.Konfiguraatioon();
    p.Seuraava(7);
    p.linkki.LähetäKomento(kEraseSetup1);
    p.linkki.LähetäKomento(kEraseSetup2);
    p.linkki.LähetäKomento(komento::kAloitaOhjelmointi);
    p.linkki.Viive(8);
    if (reset) {
      ASSERT_TRUE(p.Käynnistä());
    } else {
      p.Kirjoita(komento::kLataaData, 0x12);
      // The counter is still at 0x2007, hence byte 7. The write can take effect because the erase
      // has already lifted the data protection of 0x0E31.
      EXPECT_EQ(p.siru.DataTavu(7), 0x12);  // the command that came was decoded
    }
    // Exactly one violation: neither the reset nor the data write may add another.
    EXPECT_THAT(p.siru.Rikkeet(), ::testing::ElementsAre(HasSubstr("jäi kesken")));
    EXPECT_EQ(p.siru.OhjelmaSana(0), 0x3FFF);
    EXPECT_EQ(p.siru.KonfigSana(0x2007), 0x3FFF);
  }
}

// ehtii says whether the cycle ends before the first clock that follows Begin, given the cycle
// length and the wait.
struct AikaTapaus {
  Malli malli;
  Menettely menettely;
  uint32_t poistoaika;  // AsetaPoistoaika; 0 = the model's default
  int32_t odotus;       // the wait after Begin Erase/Programming; -1 none
  bool ehtii;
};

void PrintTo(const AikaTapaus& t, std::ostream* os) {
  *os << MallinNimi(t.malli) << ' ' << Nimi(t.menettely) << " cycle " << t.poistoaika << " wait "
      << t.odotus;
}

class PoistoaikaTesti : public ::testing::TestWithParam<AikaTapaus> {};

// A clock before the erase cycle has ended is a violation, as during a write,
// and the erase cut short leaves every memory as it was, protection included.
TEST_P(PoistoaikaTesti, ClockDuringTheEraseCycle) {
  const auto& t = GetParam();
  const uint16_t konfig = MallinRyhmä(t.malli) == 0 ? 0x000F : 0x0E31;
  Testipenkki p(t.malli);
  Täytä(p.siru, konfig);
  // Must come before the erase starts. Zero is not passed on, so the model keeps its default time.
  if (t.poistoaika != 0) p.siru.AsetaPoistoaika(t.poistoaika);
  ASSERT_TRUE(p.Käynnistä());
  Poista(p, t.menettely, t.odotus);
  // For the whole-chip procedure the closing 1 has already clocked the chip, and this increment
  // shows that nothing is left pending after a complete erase.
  p.Seuraava();
  if (t.ehtii) {
    EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
    EXPECT_EQ(p.siru.KonfigSana(0x2007), 0x3FFF);
  } else {
    // One record only, although the closing 1 and 7 and the increment all come after the cut. The
    // chip must not take that closing pair for a new procedure left unfinished.
    EXPECT_THAT(p.siru.Rikkeet(),
                ::testing::ElementsAre(HasSubstr("ohjelmointijakson aikana: poisto jäi kesken")));
    OdotaEnnallaan(p.siru, konfig);
  }
}

// A wait of 8 lasts 9 ms on the fake clock, enough for the default 16F877 but not for the 16F84 or
// for a cycle set to 20. The 16F84A with its cycle set to 4 gets 6 ms and finishes.
INSTANTIATE_TEST_SUITE_P(
    Ajoitukset, PoistoaikaTesti,
    ::testing::Values(AikaTapaus{Malli::PIC16F877, Menettely::Koko, 0, 8, true},
                      AikaTapaus{Malli::PIC16F877, Menettely::Koko, 0, -1, false},
                      AikaTapaus{Malli::PIC16F877, Menettely::Koko, 0, 6, false},
                      AikaTapaus{Malli::PIC16F872, Menettely::Koko, 20, 8, false},  // slow chip
                      AikaTapaus{Malli::PIC16F84, Menettely::Koko, 0, 10, true},
                      AikaTapaus{Malli::PIC16F84A, Menettely::Koko, 4, 5, true},
                      AikaTapaus{Malli::PIC16F84, Menettely::Koko, 0, 8, false}),
    [](const auto& info) {
      // The cycle and the wait are in the name because several cases share a model and differ only
      // in these.
      return testi::Testinimi({testi::Piiri(info.param.malli),
                               "aika" + testi::Luku(info.param.poistoaika),
                               "odotus" + testi::Luku(info.param.odotus)});
    });

// The 16F84's own program and data erases: data as it was when cut short.
TEST(Poistoaika, CutShortDataEraseOnA16F84) {
  Testipenkki p(Malli::PIC16F84);
  // Unprotected on purpose: with 0x000F the data would stay 0x45 even after a full erase, and the
  // test would prove nothing about the cut.
  Täytä(p.siru, 0x3FF1);
  ASSERT_TRUE(p.Käynnistä());
  Poista(p, Menettely::Data84, 5);
  // Data84 has no closing commands, so this increment is the first clock after Begin and the one
  // that cuts the erase short.
  p.Seuraava();
  EXPECT_THAT(p.siru.Rikkeet(), ::testing::ElementsAre(HasSubstr("poisto jäi kesken")));
  EXPECT_EQ(p.siru.DataTavu(0), 0x45);
}

}  // namespace
}  // namespace sirutin
