// SPDX-License-Identifier: GPL-3.0-or-later
#include "hex/tallenna.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "hex/lataa.h"
#include "hex_apu.h"
#include "testinimet.h"

namespace sirutin {
namespace {

using testi::Asetetut;
using testi::Paikka;

// Splits at each CR LF and returns the lines without it. alku always points just past the last
// line end found, so on well-formed text it finishes at the text's size. A line without its CR LF
// is left out of the result and fails the expectation here, which makes every caller check the
// line ends too. Empty text gives no lines.
std::vector<std::string> Rivit(const std::string& teksti) {
  std::vector<std::string> rivit;
  std::size_t alku = 0;
  for (std::size_t loppu; (loppu = teksti.find("\r\n", alku)) != std::string::npos;
       alku = loppu + 2) {
    rivit.push_back(teksti.substr(alku, loppu - alku));
  }
  EXPECT_EQ(alku, teksti.size()) << "text after the last CR LF";
  return rivit;
}

// The program records: the lines before the ID-word record.
std::vector<std::string> Ohjelmarivit(const OhjelmoijaTila& tila) {
  // Program words lie below word address 0x2000, so their records start at or below file address
  // 0x3FFE. None of them can begin with :08400000, and the loop stops at the right line.
  std::vector<std::string> rivit = Rivit(HexTeksti(tila));
  std::vector<std::string> ohjelma;
  for (const std::string& rivi : rivit) {
    if (rivi.starts_with(":08400000")) break;
    ohjelma.push_back(rivi);
  }
  return ohjelma;
}

// --- Text helpers ------------------------------------------------------------

struct ApuTapaus {
  // A plain function pointer lets one parameterised test drive all three helpers; nimi carries the
  // name for messages, since a pointer prints as an address.
  std::string (*apu)(int);
  const char* nimi;
  int luku;
  const char* teksti;
};

// GoogleTest finds this through the argument's type, so it has to stay in the same namespace as
// ApuTapaus.
void PrintTo(const ApuTapaus& t, std::ostream* os) {
  *os << t.nimi << '(' << t.luku << ')';
}

class Apufunktiot : public ::testing::TestWithParam<ApuTapaus> {};

// The checksum is the two's complement of the sum's low byte. For 0x12F the low byte is 0x2F, and
// 0x100 - 0x2F = 0xD1; for 0x300 the low byte is 0 and the result has to wrap to 00, not become
// 100. Negative input counts by its bit pattern: -32768 is 0x8000, so its high byte is 80 and its
// low byte 00.
TEST_P(Apufunktiot, GiveTwoUpperCaseDigits) {
  EXPECT_EQ(GetParam().apu(GetParam().luku), GetParam().teksti);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, Apufunktiot,
    ::testing::Values(
        ApuTapaus{AlaTavu, "AlaTavu", 0, "00"}, ApuTapaus{AlaTavu, "AlaTavu", 5, "05"},
        ApuTapaus{AlaTavu, "AlaTavu", 0x4A, "4A"}, ApuTapaus{AlaTavu, "AlaTavu", 0x2805, "05"},
        ApuTapaus{AlaTavu, "AlaTavu", 0x7FFF, "FF"},
        // Values from a chip are any 16-bit pattern: only the byte counts.
        ApuTapaus{AlaTavu, "AlaTavu", -1, "FF"}, ApuTapaus{AlaTavu, "AlaTavu", -32768, "00"},
        ApuTapaus{YläTavu, "YläTavu", 0xFF, "00"}, ApuTapaus{YläTavu, "YläTavu", 0x100, "01"},
        ApuTapaus{YläTavu, "YläTavu", 0xFFF, "0F"}, ApuTapaus{YläTavu, "YläTavu", 0x1000, "10"},
        ApuTapaus{YläTavu, "YläTavu", 0x43FE, "43"}, ApuTapaus{YläTavu, "YläTavu", 0x7FFF, "7F"},
        ApuTapaus{YläTavu, "YläTavu", -1, "FF"}, ApuTapaus{YläTavu, "YläTavu", -32768, "80"},
        ApuTapaus{TarkistusSumma, "TarkistusSumma", 0, "00"},
        ApuTapaus{TarkistusSumma, "TarkistusSumma", 0x300, "00"},
        ApuTapaus{TarkistusSumma, "TarkistusSumma", 1, "FF"},
        ApuTapaus{TarkistusSumma, "TarkistusSumma", 0xF1, "0F"},
        ApuTapaus{TarkistusSumma, "TarkistusSumma", 0x12F, "D1"},
        ApuTapaus{TarkistusSumma, "TarkistusSumma", 0x1F0, "10"}),
    [](const auto& info) {
      // The helper's name alone repeats from row to row; the value is added because test names
      // within a suite must be unique.
      return testi::Testinimi({info.param.nimi, testi::Luku(info.param.luku)});
    });

// --- Program records ---------------------------------------------------------

struct OhjelmaTapaus {
  const char* nimi;
  // Fills an image that starts out default-constructed. The rows pass lambdas without captures, as
  // only those convert to a plain function pointer.
  void (*täytä)(OhjelmoijaTila&);
  // The expected program records in file order, without CR LF; empty when no program word is
  // written.
  std::vector<std::string> rivit;
};

void PrintTo(const OhjelmaTapaus& t, std::ostream* os) {
  *os << t.nimi;
}

// Word k holds k, for k = alku .. loppu.
void Käytä(OhjelmoijaTila& tila, int alku, int loppu) {
  // Both ends are included. OhjelmaLoppu moves along with the words because the writer looks for
  // used words only up to it; a row that sets words by hand beyond it must raise it as well.
  for (int k = alku; k <= loppu; ++k) tila.OhjelmaMuisti[k] = {static_cast<int16_t>(k), true};
  tila.OhjelmaLoppu = static_cast<int16_t>(loppu);
}

class Ohjelmatietueet : public ::testing::TestWithParam<OhjelmaTapaus> {};

// A record ends before an unset word and before each word address divisible by 8. Words 5 to 12
// therefore give two records: 5-7 as 6 bytes at 0x000A, and 8-12 as 10 bytes at 0x0010. The file
// counts in bytes, so the address is twice the word's.
TEST_P(Ohjelmatietueet, RunsCutAtUnsetWordsAndBlocksOf8) {
  OhjelmoijaTila tila;
  GetParam().täytä(tila);
  EXPECT_EQ(Ohjelmarivit(tila), GetParam().rivit);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, Ohjelmatietueet,
    ::testing::Values(OhjelmaTapaus{"SingleWord",
                                    [](OhjelmoijaTila& t) {
                                      // The low byte goes first, so 0x2805 becomes 05 28. The
                                      // record's bytes 02 + 00 + 00 + 00 + 05 + 28 add up to 0x2F,
                                      // which gives the checksum D1.
                                      t.OhjelmaMuisti[0] = {0x2805, true};
                                    },
                                    {":020000000528D1"}},
                      OhjelmaTapaus{"CutAtBlockOf8",
                                    [](OhjelmoijaTila& t) { Käytä(t, 5, 12); },
                                    {":06000A00050006000700DE", ":0A001000080009000A000B000C00B4"}},
                      OhjelmaTapaus{"TwentyWords",
                                    [](OhjelmoijaTila& t) { Käytä(t, 0, 19); },
                                    {":1000000000000100020003000400050006000700D4",
                                     ":10001000080009000A000B000C000D000E000F0084",
                                     ":08002000100011001200130092"}},
                      OhjelmaTapaus{"CutAtUnsetWord",
                                    [](OhjelmoijaTila& t) {
                                      Käytä(t, 0, 3);
                                      // Takes the used mark off word 2 again. Words 0-1 then form
                                      // one record, and word 3 starts its own at file address
                                      // 0x0006.
                                      t.OhjelmaMuisti[2] = {};
                                    },
                                    {":0400000000000100FB", ":020006000300F5"}},
                      OhjelmaTapaus{"LastWord",
                                    [](OhjelmoijaTila& t) {
                                      // The highest program word: 0x1FFF * 2 = 0x3FFE, just below
                                      // the ID words at file address 0x4000. OhjelmaLoppu has to
                                      // be raised too, or the scan would not get this far.
                                      t.OhjelmaMuisti[0x1FFF] = {0x3FFF, true};
                                      t.OhjelmaLoppu = 0x1FFF;
                                    },
                                    {":023FFE00FF3F83"}},
                      // Only the bytes of a word reach the file; the byte sum 0x200 gives 00.
                      OhjelmaTapaus{"AnySixteenBitValue",
                                    [](OhjelmoijaTila& t) {
                                      t.OhjelmaMuisti[0] = {-1, true};
                                    },
                                    {":02000000FFFF00"}},
                      // The scan for used words ends at OhjelmaLoppu.
                      OhjelmaTapaus{"ScanEndsAtOhjelmaLoppu",
                                    [](OhjelmoijaTila& t) {
                                      // Käytä leaves OhjelmaLoppu at 1, so word 9, marked used
                                      // afterwards, stays out of the file.
                                      Käytä(t, 0, 1);
                                      t.OhjelmaMuisti[9] = {9, true};
                                    },
                                    {":0400000000000100FB"}},
                      OhjelmaTapaus{"NoUsedWords", [](OhjelmoijaTila&) {}, {}}),
    [](const auto& info) { return std::string(info.param.nimi); });

TEST(Writer, SeuraavaAndPeräkkäinFindRuns) {
  OhjelmoijaTila tila;
  // -1 means that no used word is left; it cannot be mistaken for an address.
  EXPECT_EQ(Seuraava(tila, 0), -1);
  for (int k : {3, 4, 5, 7, 8, 9}) tila.OhjelmaMuisti[k] = {1, true};
  tila.OhjelmaLoppu = 8;
  EXPECT_EQ(Seuraava(tila, 0), 3);
  // Words 3, 4 and 5 make the run; the unset word 6 ends it before the block does.
  EXPECT_EQ(Peräkkäin(tila, 3), 3);
  EXPECT_EQ(Seuraava(tila, 6), 7);
  EXPECT_EQ(Peräkkäin(tila, 7), 1);  // 7 ends its block; 8 starts the next
  EXPECT_EQ(Seuraava(tila, 9), -1);  // 9 lies beyond OhjelmaLoppu
  // Word 9 is counted although OhjelmaLoppu is 8. The limit decides where Seuraava may start a
  // run, not how long Peräkkäin says it is.
  EXPECT_EQ(Peräkkäin(tila, 8), 2);
}

// --- Whole files -------------------------------------------------------------

TEST(Writer, WholeFileByteExact) {
  // Pins the order of the whole file: program, ID words, configuration word, data, end record.
  // File addresses are doubled word addresses, so configuration entry 0 at 0x2000 goes to 0x4000,
  // entry 7 to 0x400E and data entry 0 at 0x2100 to 0x4200.
  OhjelmoijaTila tila;
  tila.OhjelmaMuisti[0] = {0x2805, true};
  for (int k = 0; k < 4; ++k) tila.KonfigMuisti[k] = {0x3FFF, true};
  for (int k = 4; k < 7; ++k) tila.KonfigMuisti[k] = {0x1234, true};  // never written
  tila.KonfigMuisti[7] = {0x3FF1, true};
  // DataLoppu is the last index, not a count: 7 means eight entries, which fill exactly one
  // record.
  tila.DataLoppu = 7;
  // Each data byte takes a whole word in the file, low byte first with a zero high byte, so 0xFF
  // appears as FF00 and eight entries take 16 bytes.
  for (int k = 0; k < 8; ++k) tila.DataMuisti[k] = {0xFF, true};
  tila.DataMuisti[8] = {0x55, true};  // beyond DataLoppu
  EXPECT_EQ(HexTeksti(tila),
            ":020000000528D1\r\n"
            ":08400000FF3FFF3FFF3FFF3FC0\r\n"
            ":02400E00F13F80\r\n"
            ":10420000FF00FF00FF00FF00FF00FF00FF00FF00B6\r\n"
            ":00000001FF\r\n");
}

TEST(Writer, DataRecordsWriteLowBytesWhetherSetOrNot) {
  // Data goes out in full records of eight entries, even when DataLoppu falls inside the first
  // one.
  OhjelmoijaTila tila;  // DataLoppu 0: one record, entries 0-7
  std::string kahva;
  TallennaData(tila, kahva);
  EXPECT_EQ(kahva, ":1042000000000000000000000000000000000000AE\r\n");

  // Only the low byte is kept: 0x1FF is written as FF00, and -128 below as 8000. Entry 1 has its
  // mark off and still appears as 3400, unlike a program word, which would be skipped.
  tila.DataMuisti[0] = {0x1FF, true};  // read from a chip with higher bits set
  tila.DataMuisti[1] = {0x34, false};
  tila.DataMuisti[3] = {0x01, true};
  tila.DataMuisti[7] = {-128, true};  // 0xFF80
  kahva.clear();
  TallennaData(tila, kahva);
  EXPECT_EQ(kahva, ":10420000FF003400000001000000000000008000FA\r\n");
}

// Nothing is set in this image, yet the four ID words and the configuration word are written as
// zeros. Only program words leave gaps in the file.
TEST(Writer, ConfigurationRecordsAlwaysBoth) {
  OhjelmoijaTila tila;
  std::string kahva;
  TallennaKonfig(tila, kahva);
  EXPECT_EQ(kahva, ":084000000000000000000000B8\r\n:02400E000000B0\r\n");
}

// The 87/88's second configuration word goes to file address 0x4010, and
// only when the image has it.
TEST(Writer, SecondConfigurationWordOnlyWhenSet) {
  OhjelmoijaTila tila;
  // 0x3FFC is written low byte first as FC3F. The record's bytes add up to 0x18D, so the checksum
  // is 0x100 - 0x8D = 0x73.
  tila.KonfigMuisti[osoite::kToinenKonfig] = {0x3FFC, true};
  std::string kahva;
  TallennaKonfig(tila, kahva);
  EXPECT_EQ(kahva, ":084000000000000000000000B8\r\n:02400E000000B0\r\n:02401000FC3F73\r\n");
}

struct KokoTapaus {
  // Index into kRajat, the table of memory limits.
  int optio;
  // All lines of the file: program records, one for the ID words, one for the configuration word,
  // data records and the end record. For 8192 words and 256 data bytes that is 1024 + 1 + 1 + 32 +
  // 1 = 1059.
  std::size_t rivejä;
};

class TäysiLuku : public ::testing::TestWithParam<KokoTapaus> {};

TEST_P(TäysiLuku, FullChipGivesRecordsOf8AtEvery16Bytes) {
  OhjelmoijaTila tila;
  tila.OhjelmaLoppu = kRajat[GetParam().optio].OhjelmaLoppu;
  tila.DataLoppu = kRajat[GetParam().optio].DataLoppu;
  // Every word is marked used, so records are cut by the blocks of 8 alone and the count can be
  // worked out from the limits.
  for (int k = 0; k <= tila.OhjelmaLoppu; ++k) tila.OhjelmaMuisti[k] = {0x3FFF, true};
  const std::vector<std::string> rivit = Rivit(HexTeksti(tila));
  // Has to stop the test on a mismatch, because the lines below index into rivit by the expected
  // layout.
  ASSERT_EQ(rivit.size(), GetParam().rivejä);
  // OhjelmaLoppu is the last address, hence the + 1. The division is exact only for sizes that are
  // multiples of 8.
  const int ohjelmarivejä = (tila.OhjelmaLoppu + 1) / 8;
  for (int r = 0; r < ohjelmarivejä; ++r) {
    char alku[16];
    // Eight words are 16 bytes, so record r starts at 16 * r; r = 1023 gives :103FF000. The text
    // is nine characters and its terminator, which fits in alku.
    std::snprintf(alku, sizeof alku, ":10%04X00", 16 * r);
    ASSERT_TRUE(rivit[r].starts_with(alku)) << rivit[r];
  }
  EXPECT_TRUE(rivit[ohjelmarivejä].starts_with(":08400000"));
  EXPECT_TRUE(rivit[ohjelmarivejä + 1].starts_with(":02400E00"));
  EXPECT_EQ(rivit.back(), ":00000001FF");
}

INSTANTIATE_TEST_SUITE_P(Writer, TäysiLuku,
                         ::testing::Values(KokoTapaus{0, 139}, KokoTapaus{3, 1059}),
                         [](const auto& info) {
                           return "optPIC" + std::to_string(info.param.optio);
                         });

// --- Round trip --------------------------------------------------------------

class Edestakaisin : public ::testing::TestWithParam<int> {};

// Writes an image as text, loads the text into a fresh image and compares. The expected list is
// not simply a copy of the original, since the writer fills some entries, drops others and cuts
// data to bytes.
TEST_P(Edestakaisin, LoaderGetsBackWhatTheWriterPromises) {
  OhjelmoijaTila alkuperäinen;
  const MuistiRajat rajat = kRajat[GetParam()];
  alkuperäinen.OhjelmaLoppu = rajat.OhjelmaLoppu;
  alkuperäinen.DataLoppu = rajat.DataLoppu;
  // A fixed seed for each option makes a failure repeatable with the same words.
  std::mt19937 satunnainen(static_cast<unsigned>(GetParam()) + 1);
  // Program words with gaps, and the last 5 addresses unused.
  for (int k = 0; k <= rajat.OhjelmaLoppu - 5; ++k) {
    // Leaves about one word in four unset, so runs of many lengths and positions occur.
    if (satunnainen() % 4 != 0) {
      // Program words are kept to 14 bits. The cast is needed because braces refuse a narrowing
      // conversion.
      alkuperäinen.OhjelmaMuisti[k] = {static_cast<int16_t>(satunnainen() & 0x3FFF), true};
    }
  }
  alkuperäinen.KonfigMuisti[0] = {0x0001, true};
  alkuperäinen.KonfigMuisti[1] = {0x3FFF, true};
  alkuperäinen.KonfigMuisti[3] = {0x0004, true};  // entry 2 never filled
  // These entries are set here but have no record in the file, so the expected list leaves them
  // out.
  for (int k = 4; k < 7; ++k) alkuperäinen.KonfigMuisti[k] = {0x0ABC, true};
  alkuperäinen.KonfigMuisti[7] = {0x3F3A, true};
  alkuperäinen.KonfigMuisti[8] = {0x3FFD, true};
  // Fills the entire data array with 16-bit values, beyond DataLoppu too. Only the low bytes up to
  // DataLoppu may come back.
  for (int k = 0; k < osoite::kDataKoko; ++k) {
    alkuperäinen.DataMuisti[k] = {static_cast<int16_t>(satunnainen()), true};
  }

  // Built in the order program, configuration, data, each by rising index, because the comparison
  // with Asetetut depends on order.
  std::vector<Paikka> odotus;
  int korkein = 0;
  for (int k = 0; k < osoite::kOhjelmaKoko; ++k) {
    if (alkuperäinen.OhjelmaMuisti[k].Asetettu) {
      odotus.push_back({'O', k, alkuperäinen.OhjelmaMuisti[k].Arvo});
      korkein = k;
    }
  }
  // Entry 2 was never set, but the writer puts it out as zero within the ID record, so it comes
  // back as set with value 0. Entry 8 is here because it was set above.
  for (int k : {0, 1, 2, 3, 7, 8}) odotus.push_back({'K', k, alkuperäinen.KonfigMuisti[k].Arvo});
  for (int k = 0; k <= rajat.DataLoppu; ++k) {
    odotus.push_back({'D', k, alkuperäinen.DataMuisti[k].Arvo & 0xFF});
  }

  OhjelmoijaTila luettu;
  testi::Kirjaaja viestit;
  std::istringstream virta(HexTeksti(alkuperäinen));
  ASSERT_TRUE(LataaVirrasta(luettu, viestit, virta));
  EXPECT_EQ(Asetetut(luettu), odotus);
  // The loader takes OhjelmaLoppu from the highest word it met, not from the limit of the image
  // that was written.
  EXPECT_EQ(luettu.OhjelmaLoppu, korkein);
  // Guards the check above: with the last five addresses unused, korkein stays below the option's
  // limit, so a loader that merely used that limit would be caught.
  EXPECT_LT(korkein, rajat.OhjelmaLoppu);
  // DataMaara is a count and DataLoppu a last index, hence the + 1. They agree like this only when
  // the data fills whole records of eight, as the writer pads the last one.
  EXPECT_EQ(luettu.DataMaara, rajat.DataLoppu + 1);
}

INSTANTIATE_TEST_SUITE_P(Writer, Edestakaisin, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "optPIC" + std::to_string(info.param); });

// --- Files -------------------------------------------------------------------

unsigned long Prosessi() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  // pid_t is a signed type; the cast gives both systems the same return type.
  return static_cast<unsigned long>(::getpid());
#endif
}

// A path as the program hands it over: UTF-8 on every system.
std::string Utf8(const std::filesystem::path& polku) {
  // In C++20 u8string returns char8_t text, which does not convert to std::string, so the bytes
  // are copied over one by one.
  const std::u8string teksti = polku.u8string();
  return {teksti.begin(), teksti.end()};
}

// Gives each test an empty folder of its own and a full image. An empty folder lets Nimet show
// whether a save left a temporary file behind.
class Tallennus : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs running at the same time apart, and the test's name
    // keeps tests within one process apart.
    kansio_ = std::filesystem::temp_directory_path() /
              ("sirutin_hex_" + std::to_string(Prosessi()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder with the same name, since process numbers
    // are reused.
    std::filesystem::remove_all(kansio_);
    std::filesystem::create_directories(kansio_);
    tila_.DataLoppu = 255;
    tila_.OhjelmaLoppu = 8191;
    // With all 8192 words used, the 1024 program records alone take 45 bytes each, about 46 kB.
    // The test with the file-size limit needs a file well over 1000 bytes.
    for (auto& p : tila_.OhjelmaMuisti) p = {0x3FFF, true};
  }
  void TearDown() override { std::filesystem::remove_all(kansio_); }

  static std::string Sisältö(const std::filesystem::path& tiedosto) {
    // Binary mode keeps CR LF as it is on Windows, so the content can be compared with HexTeksti.
    // A file that cannot be opened reads as empty.
    std::ifstream virta(tiedosto, std::ios::binary);
    return {std::istreambuf_iterator<char>(virta), {}};
  }
  std::vector<std::string> Nimet() const {
    std::vector<std::string> nimet;
    // Lists this folder only, not its subfolders, and in no promised order. Compare the result as
    // a list only when a single name is expected.
    for (const auto& e : std::filesystem::directory_iterator(kansio_)) {
      nimet.push_back(Utf8(e.path().filename()));
    }
    return nimet;
  }

  std::filesystem::path kansio_;
  OhjelmoijaTila tila_;
};

#ifndef _WIN32
TEST_F(Tallennus, ReplacesExistingFileKeepingItsMode) {
  const auto kohde = kansio_ / "ohjelma.hex";
  // The stream is a temporary, closed at the end of the statement, so the old content is on disk
  // before the save begins.
  std::ofstream(kohde) << "vanha";
  std::filesystem::permissions(kohde, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read);
  // A marker text: a successful save must leave the caller's string untouched.
  std::string syy = "ennallaan";
  ASSERT_TRUE(TallennaTiedosto(tila_, kohde.string(), &syy));
  EXPECT_EQ(syy, "ennallaan");
  EXPECT_EQ(Sisältö(kohde), HexTeksti(tila_));
  EXPECT_EQ(Nimet(), std::vector<std::string>{"ohjelma.hex"});  // no temporary left
  // The word struct is needed because a function named stat exists as well.
  struct stat tiedot {};
  ASSERT_EQ(::stat(kohde.c_str(), &tiedot), 0);
  // The mask drops the file-type bits. 0640 is what was set above: read and write for the owner,
  // read for the group.
  EXPECT_EQ(tiedot.st_mode & 0777, 0640u);
}
#else
// Windows has no mode to keep; a hidden file stays hidden, as it would when
// overwritten in place.
TEST_F(Tallennus, ReplacesExistingFileKeepingItHidden) {
  const auto kohde = kansio_ / "ohjelma.hex";
  std::ofstream(kohde) << "vanha";
  ASSERT_TRUE(::SetFileAttributesW(kohde.c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::string syy = "ennallaan";
  ASSERT_TRUE(TallennaTiedosto(tila_, Utf8(kohde), &syy));
  EXPECT_EQ(syy, "ennallaan");
  EXPECT_EQ(Sisältö(kohde), HexTeksti(tila_));
  EXPECT_EQ(Nimet(), std::vector<std::string>{"ohjelma.hex"});  // no temporary left
  // Checks two things at once: hidden is still set and read-only has not been added. If the call
  // fails it returns all bits set, which does not match either.
  EXPECT_EQ(::GetFileAttributesW(kohde.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}
#endif

// ä and ö reach the file system as themselves, in the folder and in the file
// name, for a new file and for one replaced.
TEST_F(Tallennus, NamesWithFinnishLetters) {
  // The u8 literal makes the path from UTF-8 whatever the system's own code page is.
  const auto kansio = kansio_ / std::filesystem::path(u8"työkansio");
  std::filesystem::create_directory(kansio);
  const auto kohde = kansio / std::filesystem::path(u8"ohjelmä_öljy.hex");
  ASSERT_TRUE(TallennaTiedosto(tila_, Utf8(kohde)));
  EXPECT_EQ(Sisältö(kohde), HexTeksti(tila_));
  // Changes the text, so the second comparison holds only if the file was really replaced.
  tila_.DataMuisti[0] = {0x42, true};  // a different file over the first
  ASSERT_TRUE(TallennaTiedosto(tila_, Utf8(kohde)));
  EXPECT_EQ(Sisältö(kohde), HexTeksti(tila_));
  std::vector<std::string> nimet;
  for (const auto& e : std::filesystem::directory_iterator(kansio)) {
    nimet.push_back(Utf8(e.path().filename()));
  }
  EXPECT_EQ(nimet, std::vector<std::string>{"ohjelmä_öljy.hex"});

  // The loader finds the same UTF-8 name.
  OhjelmoijaTila luettu;
  testi::Kirjaaja viestit;
  ASSERT_TRUE(LataaTiedosto(luettu, viestit, Utf8(kohde)))
      << ::testing::PrintToString(viestit.virheet);
  // 0x42 is in the second save only, so the loader has read the replaced file.
  EXPECT_EQ(luettu.DataMuisti[0].Arvo, 0x42);
}

TEST_F(Tallennus, LinkStaysALink) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so nothing below it runs on Windows.
  GTEST_SKIP() << "on Windows the name itself is replaced, a link included";
#endif
  const auto todellinen = kansio_ / "todellinen.hex";
  const auto linkki = kansio_ / "linkki.hex";
  std::ofstream(todellinen) << "vanha";
  std::filesystem::create_symlink(todellinen, linkki);
  ASSERT_TRUE(TallennaTiedosto(tila_, linkki.string()));
  EXPECT_TRUE(std::filesystem::is_symlink(linkki));
  // Read through the real name: the new text must have gone to the file the link points to, while
  // the link itself stays.
  EXPECT_EQ(Sisältö(todellinen), HexTeksti(tila_));
  // The link and its target; a third name would be a leftover temporary. Only the count is checked
  // because the listing has no fixed order.
  EXPECT_EQ(Nimet().size(), 2u);
}

TEST_F(Tallennus, TargetThatIsAFolderStaysIntact) {
  const auto kohde = kansio_ / "kansio.hex";
  std::filesystem::create_directory(kohde);
  // A file inside shows that the folder was neither emptied nor replaced by the failed save.
  std::ofstream(kohde / "sisällä.txt") << "tallella";
  std::string syy;
  EXPECT_FALSE(TallennaTiedosto(tila_, kohde.string(), &syy));
  // Only some text is required here, as the cause may differ between systems.
  EXPECT_FALSE(syy.empty());
  EXPECT_EQ(Sisältö(kohde / "sisällä.txt"), "tallella");
  EXPECT_EQ(Nimet(), std::vector<std::string>{"kansio.hex"});
  // The failing path must also work when the caller passes no string for the cause.
  EXPECT_FALSE(TallennaTiedosto(tila_, kohde.string()));  // no cause wanted
}

TEST_F(Tallennus, MissingFolderGivesCause) {
  const auto kohde = kansio_ / "puuttuu" / "ohjelma.hex";
  std::string syy;
  EXPECT_FALSE(TallennaTiedosto(tila_, kohde.string(), &syy));
#ifdef _WIN32
  EXPECT_EQ(syy, std::system_category().message(ERROR_PATH_NOT_FOUND));
#else
  // The cause has to be the plain system text for the error, with no path or prefix added.
  EXPECT_EQ(syy, std::generic_category().message(ENOENT));
#endif
  EXPECT_FALSE(std::filesystem::exists(kohde));
}

#ifndef _WIN32
// A full disk, made with the file-size limit: the write fails part way, the
// old file stays as it was and the partial temporary is removed.
TEST_F(Tallennus, FailedWriteLeavesOldFileAndNoTemporary) {
  const auto kohde = kansio_ / "ohjelma.hex";
  std::ofstream(kohde) << "vanha";
  rlimit vanhaRaja{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &vanhaRaja), 0);
  // The soft limit cannot be set above the hard one, so with a hard limit under 1000 the test
  // cannot be arranged.
  if (vanhaRaja.rlim_max != RLIM_INFINITY && vanhaRaja.rlim_max < 1000) GTEST_SKIP();
  // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit fails
  // with EFBIG instead, which is the error the test wants to see.
  auto* vanhaKäsittelijä = ::signal(SIGXFSZ, SIG_IGN);
  rlimit raja = vanhaRaja;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be put back without
  // special rights.
  raja.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &raja), 0);
  std::string syy;
  // The result is stored and checked only after the limit and the signal handler are restored,
  // because both apply to the whole process, including anything the test framework writes.
  const bool tulos = TallennaTiedosto(tila_, kohde.string(), &syy);
  ::setrlimit(RLIMIT_FSIZE, &vanhaRaja);
  ::signal(SIGXFSZ, vanhaKäsittelijä);

  EXPECT_FALSE(tulos);
  EXPECT_EQ(syy, std::generic_category().message(EFBIG));
  EXPECT_EQ(Sisältö(kohde), "vanha");
  EXPECT_EQ(Nimet(), std::vector<std::string>{"ohjelma.hex"});
}
#else
// Another program holds the file open without letting it be deleted (an
// editor, a virus scanner): the replace fails, the old file stays as it was,
// the temporary is removed and the cause is the system's text.
TEST_F(Tallennus, FileHeldOpenStaysAsItWasAndNoTemporary) {
  const auto kohde = kansio_ / "ohjelma.hex";
  std::ofstream(kohde) << "vanha";
  // FILE_SHARE_DELETE is left out on purpose: reading and writing by others stay allowed, but the
  // file cannot be replaced while this handle is open.
  const HANDLE auki = ::CreateFileW(kohde.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(auki, INVALID_HANDLE_VALUE);
  std::string syy;
  // The result is kept so the handle can be closed before the checks; an open handle would also
  // hinder TearDown from removing the folder.
  const bool tulos = TallennaTiedosto(tila_, Utf8(kohde), &syy);
  ::CloseHandle(auki);

  EXPECT_FALSE(tulos);
  EXPECT_EQ(syy, std::system_category().message(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Sisältö(kohde), "vanha");
  EXPECT_EQ(Nimet(), std::vector<std::string>{"ohjelma.hex"});
}

// A name that is not UTF-8 (here ä in Latin-1) is refused before anything is
// created.
TEST_F(Tallennus, NameThatIsNotUtf8GivesCause) {
  std::string syy;
  // The byte E4 opens a three-byte sequence in UTF-8, but a full stop follows it, so the name
  // cannot be converted. The folder part is valid, which leaves this byte as the only cause.
  EXPECT_FALSE(TallennaTiedosto(tila_, Utf8(kansio_) + "/ohjelm\xE4.hex", &syy));
  EXPECT_EQ(syy, std::system_category().message(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_TRUE(Nimet().empty());
}
#endif

}  // namespace
}  // namespace sirutin
